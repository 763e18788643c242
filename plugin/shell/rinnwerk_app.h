#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cad {
class Module;
class Session;
}  // namespace cad

namespace chvt {

// Menu group of the plug-in's partial menu, and the base name of its file in
// the installation's "Menu" folder.
inline constexpr const char* kMenuGroupName = "CHVT_Tiefmark_50";
inline constexpr const char* kCommandGroup = "CHVTTOOLS";
inline constexpr const char* kCommandName = "CHVTTIEFMARK";
// Where the plug-in's installation writes its folder.
inline constexpr const char* kInstallKeyPath = "Software\\Lumar_Software\\Tiefmark_V5.0";
inline constexpr const char* kInstallPathValue = "InstallPath";
// The folder must fit a buffer of this many characters plus the terminator.
inline constexpr std::size_t kInstallPathChars = 260;

// The plug-in's application object: answers the host's application messages.
// One instance lives for the life of the library. The handlers follow the
// order of the messages they serve; a message without a handler of its own
// is answered with success.
class CRinnwerkApp {
public:
    CRinnwerkApp() = default;
    virtual ~CRinnwerkApp() = default;

    // Dispatches an application message: 1 initialisation, 2 unload,
    // 3 drawing load, 4 drawing unload, 5 function invocation, 6 to 15 (and
    // 0) the further handlers; anything above 15 is answered at once.
    int Dispatch(int message, void* packet);

    virtual int OnInitApplication(void* packet);
    virtual int OnUnloadApplication(void* packet);
    virtual int OnLoadDrawing(void* packet);
    virtual int OnUnloadDrawing(void* packet);
    virtual int OnInvokeFunction(void* packet);
    virtual int OnOtherMessage(void* packet);
    virtual void RegisterServerComponents();

    // The module handle the host gave at initialisation (0 before).
    std::uintptr_t instance() const { return instance_; }

private:
    int RegisterCommands(cad::Session& session);

    std::uintptr_t instance_ = 0;
    cad::Module* module_ = nullptr;
    bool unlocked_ = true;
    bool mdiAware_ = true;
};

CRinnwerkApp& TheApplication();

// Reads installPath from the registry; tells the user in a message box when
// the key or the value cannot be read.
void ReadInstallPath(cad::Session& session);
// Prints the load banner (after reading installPath) and queues the loading
// of the partial menu.
void ShowLoadBanner(cad::Session& session);
// The expression that loads the partial menu of the installation at
// `folder`, with the path's backslashes as forward slashes and its quotes
// escaped for the expression's string.
std::string MenuLoadExpression(const std::string& folder);

}  // namespace chvt
