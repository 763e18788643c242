#include "shell/rinnwerk_app.h"

#include <string>
#include <string_view>

#include "cadhost/editor/modules.h"
#include "cadhost/editor/session.h"
#include "cadhost/registry/registry.h"
#include "config/install_path.h"
#include "product.h"
#include "profile/profile_command.h"
#include "resources/plugin_resources.h"

namespace chvt {
namespace {

constexpr int kSuccess = static_cast<int>(cad::AppResult::Ok);
constexpr int kFailure = static_cast<int>(cad::AppResult::Error);
// Every banner line ends with "***" at this column.
constexpr std::size_t kBannerWidth = 72;

const cad::AppPacket* PacketOf(void* packet) { return static_cast<const cad::AppPacket*>(packet); }

cad::Session* SessionOf(void* packet) {
    const cad::AppPacket* app = PacketOf(packet);
    if (app && app->session) return app->session;
    return cad::Session::current();
}

void ShowInstallationError(cad::Session& session, const char* text) {
    session.messageBox({.caption = kProductCaption,
                        .text = text,
                        .icon = cad::MessageBoxIcon::Stop,
                        .buttons = cad::MessageBoxButtons::Ok,
                        .owner = nullptr});
}

// "** " + text, filled with blanks so that the closing "***" ends at the
// banner's last column.
std::string BannerLine(std::string_view text) {
    std::string line = "\n** ";
    line += text;
    // Columns count characters, not the bytes of their UTF-8 form.
    std::size_t used = 0;
    for (std::size_t i = 1; i < line.size(); ++i) used += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    if (used + 3 < kBannerWidth)
        line.append(kBannerWidth - 3 - used, ' ');
    else
        line += ' ';
    line += "***";
    return line;
}

}  // namespace

CRinnwerkApp& TheApplication() {
    static CRinnwerkApp application;
    return application;
}

int CRinnwerkApp::Dispatch(int message, void* packet) {
    switch (message) {
        case 1:
            return OnInitApplication(packet);
        case 2:
            return OnUnloadApplication(packet);
        case 3:
            return OnLoadDrawing(packet);
        case 4:
            return OnUnloadDrawing(packet);
        case 5:
            return OnInvokeFunction(packet);
        default:
            if (message >= 0 && message <= 15) return OnOtherMessage(packet);
            return kSuccess;
    }
}

int CRinnwerkApp::OnInitApplication(void* packet) {
    cad::Session* session = SessionOf(packet);
    if (!session) return kFailure;
    const cad::AppPacket* app = PacketOf(packet);
    module_ = app ? app->module : nullptr;
    instance_ = module_ ? module_->id() : 0;

    // The host may unload the plug-in on request, and it works with several
    // drawings; registered before the commands, as the framework does.
    if (module_ && unlocked_) session->modules().unlockApplication(module_);
    if (module_ && mdiAware_) session->modules().registerMdiAware(module_);
    RegisterServerComponents();
    // The dialog template, images and cursors join the host's resources
    // under the plug-in's own handle.
    RegisterPluginResources(cad::ModuleHandle{instance_});
    const int result = RegisterCommands(*session);

    // While the plug-in runs it stays loaded: a command may be on the stack.
    if (module_) {
        session->modules().registerMdiAware(module_);
        session->modules().lockApplication(module_);
    }
    ShowLoadBanner(*session);
    return result;
}

int CRinnwerkApp::RegisterCommands(cad::Session& session) {
    const cad::CommandStackStatus status = session.commands().add(
        kCommandGroup, kCommandName, kCommandName, cad::CommandFlags::kModal, [] { CHVTTiefmark(); }, module_);
    return status == cad::CommandStackStatus::Ok ? kSuccess : kFailure;
}

int CRinnwerkApp::OnUnloadApplication(void* packet) {
    if (cad::Session* session = SessionOf(packet)) {
        session->commands().remove(kCommandGroup, kCommandName);
        session->commands().removeGroup(kCommandGroup);
    }
    RemovePluginResources(cad::ModuleHandle{instance_});
    return kSuccess;
}

// No functions and no drawing-specific state: these only answer.
int CRinnwerkApp::OnLoadDrawing(void*) { return kSuccess; }
int CRinnwerkApp::OnUnloadDrawing(void*) { return kSuccess; }
int CRinnwerkApp::OnInvokeFunction(void*) { return kSuccess; }
int CRinnwerkApp::OnOtherMessage(void*) { return kSuccess; }
void CRinnwerkApp::RegisterServerComponents() {}

void ReadInstallPath(cad::Session& session) {
    installPath.clear();
    cad::RegistryKey key = session.registry().openKey(cad::Hive::LocalMachine, kInstallKeyPath);
    if (!key) {
        ShowInstallationError(session, "Fehler beim Öffnen des Registrierungsschlüssels.");
        return;
    }
    // The value's type plays no part: an expandable text (REG_EXPAND_SZ) is
    // read expanded, as the path it names.
    if (std::optional<std::string> value = key.readText(kInstallPathValue, kInstallPathChars)) {
        installPath = *value;
        return;
    }
    key.close();
    ShowInstallationError(session, "Fehler beim Einlesen des Registrierungsschlüssels.");
}

std::string MenuLoadExpression(const std::string& folder) {
    std::string path = folder + "\\Menu\\" + kMenuGroupName + ".cuix";
    std::string quoted;
    for (char c : path) {
        if (c == '\\')
            quoted += '/';
        else if (c == '"')
            quoted += "\\\"";
        else
            quoted += c;
    }
    return "(command \"_.CUILOAD\" \"" + quoted + "\")";
}

void ShowLoadBanner(cad::Session& session) {
    ReadInstallPath(session);

    const std::string stars(kBannerWidth, '*');
    session.print("\n" + stars);
    session.print(BannerLine(std::string(kProductCaption) + " wurde erfolgreich geladen"));
    session.print(BannerLine("Lumar Software - Werkzeuge für den Wasserbau"));
    session.print("\n** Befehl CHVTTIEFMARK zum Erzeugen eines Wasserbauprofiles eingeben ***");
    session.print("\n" + stars);
    session.print("\n");

    if (!session.isMenuGroupLoaded(kMenuGroupName)) session.queueExpression(MenuLoadExpression(installPath));
}

}  // namespace chvt
