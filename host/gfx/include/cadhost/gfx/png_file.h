#pragma once

// Pictures and plots as PNG files. A plot at 150 dpi is tens of millions of
// pixels, and compressing them is most of the time a picture takes: the rows
// are filtered with one fixed filter (no trial of every filter per row) and
// deflated at zlib's fastest level in pieces on several threads, which form
// one zlib stream (each piece but the last ends on a byte boundary, the
// checksums are combined). What the file decodes to is exactly the image.

#include <QByteArray>

class QImage;

namespace cad {

// The PNG file of `image` (8 bits a channel: RGB, or RGBA when its format has
// an alpha channel, as straight alpha), with its resolution; empty when
// there is no memory for it or the image is null.
QByteArray EncodePng(const QImage& image);

}  // namespace cad
