// An application module for the host's tests. It does what a real module
// does with the host: answers the application messages, registers commands,
// prints, reads the registry, queues a menu load, uses system variables,
// runs a host command, drags a block with a jig and changes an entity.
//
// Variants (compile definitions): TESTMODULE_API_VERSION (the version it
// reports), TESTMODULE_LOCKED (locks itself at initialisation),
// TESTMODULE_FAIL_INIT (refuses initialisation after registering its
// commands).

#include <stdexcept>
#include <string>
#include <vector>

#include "cadhost/editor/jig.h"
#include "cadhost/editor/session.h"

#ifndef TESTMODULE_API_VERSION
#define TESTMODULE_API_VERSION 0x170000
#endif

namespace {

constexpr const char* kGroup = "TESTMODULE";
constexpr const char* kMenuGroup = "TEST_MENU";
cad::Module* g_module = nullptr;

cad::Session& Host() { return *cad::Session::current(); }

class PlacementJig : public cad::Jig {
public:
    explicit PlacementJig(cad::ObjectId block) : reference_(cad::Point3d(0, 0, 0), block) {}

    cad::DragStatus sample() override {
        setUserInputControls(cad::JigInput::kNoZeroResponseAccepted | cad::JigInput::kNoNegativeResponseAccepted);
        setSpecialCursorType(cad::CursorType::Crosshair);
        cad::DragStatus status = acquirePoint(acquired_);
        if (acquired_.isEqualTo(position_)) {
            return status == cad::DragStatus::Normal ? cad::DragStatus::NoChange : status;
        }
        position_ = acquired_;
        return status;
    }
    bool update() override {
        reference_.setPosition(acquired_);
        ++updates_;
        return true;
    }
    const cad::Entity* entity() const override { return &reference_; }

    cad::Point3d acquired_{0, 0, 0};
    cad::Point3d position_{0, 0, 0};
    int updates_ = 0;

private:
    cad::BlockReference reference_;
};

// TESTHELLO: prints, answers a prompt and reports a system variable.
void Hello() {
    cad::Session& host = Host();
    std::string name;
    if (host.getString("\nName: ", name) != cad::PromptStatus::Ok) return;
    host.print("\nHallo " + name + ", CMDECHO=" + std::to_string(host.variables().getShort("CMDECHO")));
}

// TESTPLACE: builds a block of two lines on layer TESTLAYER (colour 3),
// drags a reference to it and explodes the reference with the host's
// EXPLODE, echo off for that call only.
void Place() {
    cad::Session& host = Host();
    cad::Database& db = host.database();
    if (!db.layers().has("TESTLAYER")) {
        auto layer = std::make_unique<cad::LayerRecord>("TESTLAYER");
        layer->setColorIndex(3);
        db.layers().add(std::move(layer));
    }
    cad::ObjectId layerId = db.layers().lookup("TESTLAYER");
    if (auto* leftover = db.blocks().find("TEST_BLOCK")) leftover->erase();
    auto block = std::make_unique<cad::BlockRecord>("TEST_BLOCK");
    for (auto [a, b] : {std::pair{cad::Point3d(0, 0, 0), cad::Point3d(10, 0, 0)},
                        std::pair{cad::Point3d(0, 0, 0), cad::Point3d(0, 5, 0)}}) {
        auto line = std::make_unique<cad::Line>(a, b);
        line->setLayer(layerId);
        line->setColorIndex(cad::kColorByLayer);
        block->append(std::move(line));
    }
    cad::ObjectId blockId = db.blocks().add(std::move(block));

    PlacementJig jig(blockId);
    jig.setPrompt("\nEinfügepunkt: ");
    if (jig.drag() != cad::DragStatus::Normal) {
        host.print("\nPlatzierung abgebrochen");
        return;
    }
    db.modelSpace().append(std::make_unique<cad::BlockReference>(jig.acquired_, blockId));

    int echo = host.variables().getShort("CMDECHO");
    host.variables().setShort("CMDECHO", 0);
    host.command({std::string("._explode"), std::string("_l")});
    host.variables().setShort("CMDECHO", echo);
    if (auto* record = db.get<cad::BlockRecord>(blockId)) record->erase();
    host.print("\nPlatziert bei " + cad::ToAnswerText(jig.acquired_) + " nach " + std::to_string(jig.updates_) +
               " Aktualisierung(en)");
}

// TESTCOLOUR: gives the last entity of model space the colour index typed
// (1 to 256); any other answer, or an empty model space, changes nothing.
void Colour() {
    cad::Session& host = Host();
    std::string answer;
    if (host.getString("\nFarbe: ", answer) != cad::PromptStatus::Ok) return;
    const std::vector<cad::Entity*> entities = host.database().modelSpace().entities();
    int index = 0;
    try {
        index = std::stoi(answer);
    } catch (const std::exception&) {
        index = 0;
    }
    if (entities.empty() || index < 1 || index > cad::kColorByLayer) {
        host.print("\nKeine Farbe gesetzt");
        return;
    }
    entities.back()->setColorIndex(index);
}

// TESTUNLOADSELF: asks the host to unload this very module while its
// command runs.
void UnloadSelf() {
    Host().command({std::string("APPUNLOAD"), g_module->name()});
    Host().print("\nnoch da");
}

int Initialise(cad::AppPacket* packet) {
    g_module = packet->module;
    cad::Session& host = *packet->session;
    host.modules().unlockApplication(g_module);
    host.modules().registerMdiAware(g_module);
#ifdef TESTMODULE_LOCKED
    host.modules().lockApplication(g_module);
#endif
    host.commands().add(kGroup, "TESTHELLO", "TESTHELLO", cad::CommandFlags::kModal, Hello, g_module);
    host.commands().add(kGroup, "TESTPLACE", "TESTPLACE", cad::CommandFlags::kModal, Place, g_module);
    host.commands().add(kGroup, "TESTCOLOUR", "TESTCOLOUR", cad::CommandFlags::kModal, Colour, g_module);
    host.commands().add(kGroup, "TESTUNLOADSELF", "", cad::CommandFlags::kModal, UnloadSelf, g_module);

    // The installation folder from the registry, as a real module finds it.
    std::string folder;
    if (const cad::RegistryKey key = host.registry().openKey(cad::Hive::LocalMachine, "Software\\Testmodule")) {
        folder = key.readString("InstallPath", 260).value_or("");
    }
    host.print("\n** Testmodul geladen (" + (folder.empty() ? std::string("ohne Ordner") : folder) + ") **");
    if (!folder.empty() && !host.isMenuGroupLoaded(kMenuGroup)) {
        host.queueExpression("(command \"_.CUILOAD\" \"" + folder + "/test.cuix\")");
    }
#ifdef TESTMODULE_FAIL_INIT
    // Refuses after registering its commands: the host must drop them.
    return static_cast<int>(cad::AppResult::Error);
#else
    return static_cast<int>(cad::AppResult::Ok);
#endif
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() { return TESTMODULE_API_VERSION; }

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet) {
    auto* app = static_cast<cad::AppPacket*>(packet);
    switch (static_cast<cad::AppMessage>(message)) {
        case cad::AppMessage::Initialise:
            return Initialise(app);
        case cad::AppMessage::Unload:
            Host().commands().removeGroup(kGroup);
            Host().print("\n** Testmodul entladen **");
            return 0;
        default:
            Host().print("\n[testmodule] Nachricht " + std::to_string(message));
            return 0;
    }
}
