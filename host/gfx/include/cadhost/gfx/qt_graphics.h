#pragma once
// The graphics on Qt (library cadhost_gfx_qt): the painting kernel behind
// GsManager, the renderer (renderer.h), pictures (picture.h) and plots
// (plot.h). Only programs that show or make pictures link it, so that one
// that draws nothing never loads Qt.

namespace cad {

// Puts the Qt painting kernel behind GsManager::instance() (which still
// gives null while no Qt GUI application runs). A program with previews
// (the desktop host) calls it once at start.
void UseQtGraphics();

}  // namespace cad
