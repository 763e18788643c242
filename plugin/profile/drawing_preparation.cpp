/*
 * Makes sure a drawing has the layers and text styles the element definitions name, and stores
 * their ids in those definitions. ProfileCanvas sets layers and styles by these ids, so
 * preparation must have run on the same drawing before a profile is built. Existing layers and
 * styles keep their properties. The overloads without a drawing work on the current session's one.
 */
#include "profile/drawing_preparation.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "cadhost/db/database.h"
#include "cadhost/editor/session.h"
#include "config/element_definitions.h"
#include "product.h"

namespace chvt {

namespace {

// Text styles 0 to 5 are made in the drawing; 6 is only carried.
constexpr std::size_t kPreparedTextStyles = 6;

}  // namespace

// Only layout blocks such as model space count; entities inside ordinary block definitions do not
// make a drawing the user's own.
bool HoldsContent(const cad::Database& drawing) {
    for (const cad::BlockRecord* block : drawing.blocks().records())
        if (block->isLayout() && !block->entities().empty()) return true;
    return false;
}

double ProfileLinetypeScale(const cad::Database& drawing) {
    const double scale = drawing.ltscale();
    // The negated comparison also catches NaN, which `scale <= 0` would let through.
    if (!HoldsContent(drawing) || !(scale > 0) || !std::isfinite(scale)) return 1.0;
    // The host multiplies an entity's linetype scale by the drawing's, so the quotient brings the
    // product back to kLoadedLinetypeScale. A drawing scale of 2 halves the entities' scale, and a
    // drawing already at the loaded scale gives 1.
    return kLoadedLinetypeScale / scale;
}

bool PrepareLayers(ElementDefinitions& definitions, cad::Database& drawing, const std::filesystem::path& linetypeFile,
                   const std::function<void()>& linetypeNotLoaded) {
    cad::LayerTable& layers = drawing.layers();
    // A user's drawing keeps its look; the profile's entities carry the
    // scale instead (ProfileLinetypeScale).
    const bool ownLinetypeScale = HoldsContent(drawing);
    for (LayerDefinition& definition : definitions.layers) {
        if (!layers.has(definition.name)) {
            auto layer = std::make_unique<cad::LayerRecord>(definition.name);
            // Only the low 16 bits reach the host; a value that is no layer
            // colour (1 to 255) leaves the default colour, as the host refuses it.
            const int color = static_cast<std::uint16_t>(definition.colorIndex);
            // 65543 is cut to 7 and applied, while 256 is left out.
            if (color >= 1 && color <= 255) layer->setColorIndex(color);
            layer->setPlottable(definition.plottable);
            layer->setPlotStyleName(definition.plotStyle);

            cad::ObjectId linetype = drawing.linetypes().lookup(definition.linetype);
            if (linetype.isNull()) {
                if (drawing.loadLinetype(linetypeFile, definition.linetype)) {
                    // The first lookup came back null, so the id has to be fetched again once the
                    // linetype is loaded.
                    linetype = drawing.linetypes().lookup(definition.linetype);
                    if (definition.linetype != "Continuous" && !ownLinetypeScale)
                        drawing.setLtscale(kLoadedLinetypeScale);
                } else if (linetypeNotLoaded) {
                    // Called once for each new layer whose linetype fails to load; the layer is
                    // still created, with its default linetype.
                    linetypeNotLoaded();
                }
            }
            if (!linetype.isNull()) layer->setLinetype(linetype);
            layer->setLineweight(definition.lineWeight);
            (void)layers.add(std::move(layer));
        }
        // Done for existing layers too, since their ids are needed just as much.
        definition.layerId = layers.lookup(definition.name);
    }
    // A linetype that failed to load does not change the result; the callback is the only sign of
    // it.
    return true;
}

bool PrepareTextStyles(ElementDefinitions& definitions, cad::Database& drawing) {
    cad::TextStyleTable& styles = drawing.textStyles();
    // A shorter list of styles is allowed; entries from index 6 on keep the styleId they had.
    for (std::size_t i = 0; i < kPreparedTextStyles && i < definitions.textStyles.size(); ++i) {
        TextStyleDefinition& definition = definitions.textStyles[i];
        if (!styles.has(definition.name)) {
            auto style = std::make_unique<cad::TextStyleRecord>(definition.name);
            style->setFontFile(definition.fontFile);
            style->setTextSize(definition.textSize);
            // The file's integer goes to the host unchanged, which reads radians.
            style->setObliquingAngle(static_cast<double>(definition.obliqueAngle));
            style->setWidthFactor(definition.widthFactor);
            (void)styles.add(std::move(style));
        }
        definition.styleId = styles.lookup(definition.name);
    }
    return true;
}

bool PrepareLayers(ElementDefinitions& definitions) {
    cad::Session* session = cad::Session::current();
    // Without a session there is no drawing to prepare; this counts as success and leaves the ids
    // untouched.
    if (!session) return true;
    return PrepareLayers(definitions, session->database(), cad::DefaultLinetypeFile(), [session] {
        cad::MessageBoxOptions box;
        box.caption = kProductCaption;
        box.text = kLinetypeNotLoadedMessage;
        box.icon = cad::MessageBoxIcon::Exclamation;
        box.buttons = cad::MessageBoxButtons::Ok;
        session->messageBox(box);
    });
}

bool PrepareTextStyles(ElementDefinitions& definitions) {
    cad::Session* session = cad::Session::current();
    if (!session) return true;
    return PrepareTextStyles(definitions, session->database());
}

}  // namespace chvt
