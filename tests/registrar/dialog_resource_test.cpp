// The Windows program's dialog resource as the resource compiler wrote it
// (a .res file): the template the system builds the platform dialog from.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include "cadhost/base/strings.h"

namespace {

// Window and control styles of the platform's headers.
constexpr std::uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CAPTION = 0x00C00000,
                        WS_BORDER = 0x00800000, WS_VSCROLL = 0x00200000, WS_SYSMENU = 0x00080000,
                        WS_TABSTOP = 0x00010000, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80, WS_EX_APPWINDOW = 0x00040000,
                        BS_DEFPUSHBUTTON = 0x1, BS_GROUPBOX = 0x7, LBS_NOTIFY = 0x1, LBS_SORT = 0x2,
                        LBS_MULTIPLESEL = 0x8, LBS_NOINTEGRALHEIGHT = 0x100;
// The number the platform gives to dialog resources, which the entry header carries in place of a
// type name.
constexpr std::uint16_t kDialogType = 5;

// A control's window class by name: the compiler writes the predefined ones
// as numbers or as names, both mean the same to the system.
std::string ClassName(std::string windowClass) {
    if (windowClass == "#128") return "BUTTON";
    if (windowClass == "#131") return "LISTBOX";
    // The system compares class names without regard to case, so "Button" and "BUTTON" must come
    // out equal.
    windowClass = cad::ToAsciiUpper(windowClass);
    return windowClass;
}

// A read position moving through the file's bytes. It holds a pointer to the vector, which must
// outlive it; being a pointer, it also lets one reader be assigned to another, as the walk over
// the entries does.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes, std::size_t at = 0) : bytes_(&bytes), at_(at) {}
    std::uint16_t Word() {
        Need(2);
        // Low byte first: the bytes 0x65 0x00 give 0x0065 = 101.
        const auto value = static_cast<std::uint16_t>((*bytes_)[at_] | (*bytes_)[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    std::uint32_t Dword() {
        // The low word is read in a statement of its own, because the order in which the two
        // operands of | are evaluated is not fixed.
        const std::uint32_t low = Word();
        return low | static_cast<std::uint32_t>(Word()) << 16;
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    void Skip(std::size_t count) {
        Need(count);
        at_ += count;
    }
    // Rounds up to a multiple of four, counted from the start of the file: 13 becomes 16 and 16
    // stays. The position may pass the end here; the next read notices it.
    void Align() { at_ = (at_ + 3) & ~std::size_t{3}; }
    std::size_t at() const { return at_; }

    // A UTF-16 text up to its null, as UTF-8 (the texts here are Latin-1).
    std::string Text() {
        std::string text;
        for (std::uint16_t c = Word(); c != 0; c = Word()) {
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else {
                // Two UTF-8 bytes are enough up to 0x7FF. For 0xE4 they are 0xC0 | 3 = 0xC3 and
                // 0x80 | 0x24 = 0xA4.
                text += static_cast<char>(0xC0 | c >> 6);
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return text;
    }
    // A name or number: 0xFFFF and a number, else a text. Numbers as "#n".
    std::string NameOrNumber() {
        // The marker is looked at without moving, since a text must still be read from its first
        // character. That access bypasses Word(), so the range is checked here.
        Need(2);
        if ((*bytes_)[at_] == 0xFF && (*bytes_)[at_ + 1] == 0xFF) {
            Skip(2);
            return '#' + std::to_string(Word());
        }
        return Text();
    }

private:
    void Need(std::size_t count) const {
        // Throwing ends the running test as failed instead of reading past the vector.
        if (at_ + count > bytes_->size()) throw std::runtime_error("resource file ends early");
    }
    const std::vector<std::uint8_t>* bytes_;
    std::size_t at_;
};

struct Item {
    std::uint32_t style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t id = 0;
    std::string windowClass;
    std::string text;
};

struct DialogEx {
    std::uint32_t exStyle = 0, style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string caption;
    int points = 0;
    std::string font;
    std::vector<Item> items;
};

// The dialog resource `id` of a .res file.
std::optional<DialogEx> FindDialog(const std::vector<std::uint8_t>& bytes, int id) {
    Reader entry(bytes);
    // 32 bytes is the smallest entry header: two sizes, a numeric type and name of four bytes
    // each, and 16 bytes of fixed fields. Fewer bytes left means there is no further entry.
    while (entry.at() + 32 <= bytes.size()) {
        const std::size_t start = entry.at();
        const std::uint32_t dataSize = entry.Dword();
        const std::uint32_t headerSize = entry.Dword();
        const std::string type = entry.NameOrNumber();
        const std::string name = entry.NameOrNumber();
        // Counted from the start of the entry, so the header fields after the name need not be
        // read.
        const std::size_t data = start + headerSize;
        if (type == '#' + std::to_string(kDialogType) && name == '#' + std::to_string(id)) {
            Reader r(bytes, data);
            // A mismatch in these checks is recorded but does not stop the parsing.
            EXPECT_EQ(r.Word(), 1);       // version
            EXPECT_EQ(r.Word(), 0xFFFF);  // extended template
            DialogEx dialog;
            r.Dword();  // help id
            dialog.exStyle = r.Dword();
            dialog.style = r.Dword();
            const int count = r.Word();
            // The comma operator fixes the order of the reads, which must follow the order in the
            // template.
            dialog.x = r.Short(), dialog.y = r.Short(), dialog.width = r.Short(), dialog.height = r.Short();
            EXPECT_EQ(r.NameOrNumber(), "");  // no menu
            EXPECT_EQ(r.NameOrNumber(), "");  // the standard dialog class
            dialog.caption = r.Text();
            // The font fields exist only with this style. Reading them without it would consume
            // the start of the first control.
            if (dialog.style & DS_SETFONT) {
                dialog.points = r.Word();
                r.Skip(4);  // weight, italic, character set
                dialog.font = r.Text();
            }
            for (int i = 0; i < count; ++i) {
                // Each control starts on a four-byte boundary, while the texts and extra data
                // before it can end in between.
                r.Align();
                Item item;
                r.Dword();  // help id
                r.Dword();  // extended style
                item.style = r.Dword();
                item.x = r.Short(), item.y = r.Short(), item.width = r.Short(), item.height = r.Short();
                item.id = r.Dword();
                item.windowClass = r.NameOrNumber();
                item.text = r.NameOrNumber();
                // The word is the byte count of the control's extra data. It is read before Skip
                // runs, so the skip starts behind it.
                r.Skip(r.Word());
                dialog.items.push_back(item);
            }
            return dialog;
        }
        // The data size leaves out the padding, so the next entry starts at the following multiple
        // of four.
        Reader next(bytes, data + dataSize);
        next.Align();
        entry = next;
    }
    return std::nullopt;
}

TEST(DialogResourceTest, PlatformDialogIsResource101AsDesigned) {
    // Binary mode keeps the bytes as they are; a text mode could translate line ends and shift
    // every offset.
    std::ifstream in(VELTRUP_RESOURCE_FILE, std::ios::binary);
    ASSERT_TRUE(in) << VELTRUP_RESOURCE_FILE;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<DialogEx> dialog = FindDialog(bytes, 101);
    ASSERT_TRUE(dialog);

    EXPECT_EQ(dialog->style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    EXPECT_EQ(dialog->exStyle, WS_EX_APPWINDOW);
    EXPECT_EQ((std::vector<int>{dialog->x, dialog->y, dialog->width, dialog->height}),
              (std::vector<int>{0, 0, 235, 114}));
    EXPECT_EQ(dialog->caption, "Lumar Kaltor 5 .0");
    EXPECT_EQ(dialog->points, 8);
    EXPECT_EQ(dialog->font, "MS Sans Serif");

    struct Expected {
        std::uint32_t id;
        const char* windowClass;
        std::uint32_t style;
        const char* text;
        std::vector<int> rect;
    };
    const std::uint32_t child = WS_CHILD | WS_VISIBLE;
    const Expected expected[] = {
        {0xFFFF, "BUTTON", child | BS_GROUPBOX, "Bitte w\xC3\xA4hlen Sie die CAD Platformen aus", {7, 7, 221, 100}},
        {1000,
         "LISTBOX",
         child | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
         "",
         {16, 21, 140, 76}},
        {1, "BUTTON", child | BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", {168, 82, 50, 14}},
        {2, "BUTTON", child | WS_TABSTOP, "Abbrechen", {168, 55, 50, 14}},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(dialog->items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Item& item = dialog->items[i];
        // Control ids are 32 bits wide in the extended template. Only the low half is compared, so
        // an id of -1 matches 0xFFFF whether it was stored as 0xFFFF or 0xFFFFFFFF.
        EXPECT_EQ(item.id & 0xFFFF, expected[i].id) << i;
        EXPECT_EQ(ClassName(item.windowClass), expected[i].windowClass) << i;
        EXPECT_EQ(item.style, expected[i].style) << i;
        EXPECT_EQ(item.text, expected[i].text) << i;
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.width, item.height}), expected[i].rect) << i;
    }
    // With LBS_SORT the list box would order its entries by text instead of keeping the order in
    // which they are added.
    EXPECT_EQ(dialog->items[1].style & LBS_SORT, 0u);
}

}  // namespace
