#pragma once
// A dialog backend without a screen. After a dialog's initialisation it reads
// action lines until a button ends the dialog; the end of input cancels it.
//
// Action language (one action a line; words separated by blanks; texts in
// double quotes, with \" and \\ inside; ids are decimal control ids):
//
//   select ID "text"      list or combo box: choose the item with exactly this text
//   select ID #N          ... the item at position N (from 0)
//   deselect ID "text"|#N multiple-selection list box: clear that item
//   check ID on|off       check box: set the state; notifies a click when it changed
//   click ID              button: a click (an auto check box toggles first)
//   type ID "text"        edit field or combo edit field: replace the text, one change notification
//   keys ID "text"        ... append the text one character at a time, a notification each
//   focus ID              put the keyboard focus on a control
//   preview ACTION ...    an event for the control that hosts a graphics view:
//                           wheel N (notches, negative towards the user),
//                           lbutton-down X Y, mbutton-down X Y, mbutton-up X Y,
//                           mbutton-dblclk X Y, move X Y, resize W H, paint
//   keepfocus             print the dialog's answer to the host's keep-focus query
//   dump                  print every control, one line each (format below)
//   cancel                close the dialog as the close box does
//   # ...                 a comment line; blank lines are skipped too
//   ... ; ...             ";" outside quotes starts a comment to the end of the line,
//                         as in host scripts
//
// An unknown or malformed action, or one aimed at a missing, hidden or
// disabled control, or a choice a list does not offer (the message lists what
// it offers), prints a message that names the line. Then, for a script that
// stops at its first failing step (a refusal function given), the dialog ends
// as cancelled without reading another line; otherwise the line is skipped
// and the dialog goes on with the next one.
//
// Dump format, one line per control in template order:
//   control ID KIND "text" enabled|disabled visible|hidden [checked|unchecked]
//           [items=N selected=#I,#J|none] [focus] [image=ID] [tooltip="text"]
//           [view=WxH cursor=ID [capture]]   (a control that hosts a view; cursor 0 is the arrow)
// preceded by: dialog ID "caption"

#include "cadhost/ui/backend.h"

#include <functional>
#include <optional>
#include <string>

namespace cad {

using LineSource = std::function<std::optional<std::string>()>;
using PrintFunction = std::function<void(std::string_view)>;
using RefusalFunction = std::function<void(std::string_view message)>;

class HeadlessBackend : public DialogBackend {
public:
    // lines: where the actions come from (the session's input); print: where
    // messages and dumps go (the command line). location, when given, names
    // the line read last (e.g. "script.scr:12") for messages; otherwise
    // messages count the action lines of the dialog. refused, when given, is
    // told of every refused action (with the message as printed, without its
    // "\n"), and the dialog then ends as cancelled.
    HeadlessBackend(LineSource lines, PrintFunction print, std::function<std::string()> location = {},
                    RefusalFunction refused = {});

    std::string_view name() const override { return "headless"; }
    std::unique_ptr<DialogPeer> createDialog(Dialog& dialog, const DialogTemplate& dialogTemplate,
                                             ModuleHandle resources, const NativeWindow* parent) override;

    // Pixel size a control gets from its dialog units: the dialog font is taken
    // as the platform's 8-point sans with base units 6 x 13 pixels.
    static PixelSize pixelSizeOf(const DialogRect& rect);

private:
    LineSource lines_;
    PrintFunction print_;
    std::function<std::string()> location_;
    RefusalFunction refused_;
};

}  // namespace cad
