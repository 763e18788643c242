#include "cadhost/gfx/png_file.h"

#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace cad {

namespace {

constexpr int kFilterUp = 2;                   // each byte less the one above it
constexpr std::size_t kPieceBytes = 2u << 20;  // filtered bytes a thread compresses at least
constexpr std::size_t kLargestPieceBytes = 1u << 30;
constexpr unsigned kMostThreads = 8;             // the machine is shared: a few are enough
constexpr std::size_t kChunkBytes = 256u << 10;  // the longest IDAT chunk written
constexpr std::size_t kBatchBytes = 64u << 10;   // filtered bytes handed to zlib at once

// One piece of rows, deflated as a part of the whole stream: every piece but
// the last ends with a sync flush (an empty stored block, byte aligned), so
// that the pieces joined are one deflate stream.
struct Piece {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    std::unique_ptr<unsigned char[]> deflated;  // not zero-filled: the bound is as large as the input
    std::size_t deflatedSize = 0;
    uLong adler = 1;  // of the filtered bytes
    uLong length = 0;
    bool ok = false;
};

// A row of the image as the file's bytes: R G B, or R G B A.
void RowBytes(const QImage& image, int y, int channels, unsigned char* out) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int width = image.width();
    if (channels == 3) {
        for (int x = 0; x < width; ++x, out += 3) {
            const QRgb p = pixels[x];
            out[0] = static_cast<unsigned char>(qRed(p));
            out[1] = static_cast<unsigned char>(qGreen(p));
            out[2] = static_cast<unsigned char>(qBlue(p));
        }
    } else {
        for (int x = 0; x < width; ++x, out += 4) {
            const QRgb p = pixels[x];
            out[0] = static_cast<unsigned char>(qRed(p));
            out[1] = static_cast<unsigned char>(qGreen(p));
            out[2] = static_cast<unsigned char>(qBlue(p));
            out[3] = static_cast<unsigned char>(qAlpha(p));
        }
    }
}

void CompressPiece(const QImage& image, int channels, Piece& piece) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * channels;
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const std::size_t filteredBytes = (rowBytes + 1) * static_cast<std::size_t>(piece.rows);
    const std::size_t bound = deflateBound(&stream, filteredBytes) + 64;
    piece.deflated.reset(new unsigned char[bound]);
    stream.next_out = piece.deflated.get();
    stream.avail_out = static_cast<uInt>(bound);

    std::vector<unsigned char> above(rowBytes, 0), current(rowBytes);
    if (piece.firstRow > 0) RowBytes(image, piece.firstRow - 1, channels, above.data());
    const std::size_t batchRows = std::max<std::size_t>(1, kBatchBytes / (rowBytes + 1));
    std::vector<unsigned char> batch;
    batch.reserve(batchRows * (rowBytes + 1));
    bool ok = true;
    for (int y = piece.firstRow; ok && y < piece.firstRow + piece.rows; ++y) {
        RowBytes(image, y, channels, current.data());
        batch.push_back(kFilterUp);
        const std::size_t at = batch.size();
        batch.resize(at + rowBytes);
        unsigned char* out = batch.data() + at;
        for (std::size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<unsigned char>(current[i] - above[i]);
        std::swap(above, current);
        const bool end = y + 1 == piece.firstRow + piece.rows;
        if (batch.size() < batchRows * (rowBytes + 1) && !end) continue;
        piece.adler = adler32_z(piece.adler, batch.data(), batch.size());
        piece.length += static_cast<uLong>(batch.size());
        stream.next_in = batch.data();
        stream.avail_in = static_cast<uInt>(batch.size());
        const int flush = !end ? Z_NO_FLUSH : piece.last ? Z_FINISH : Z_SYNC_FLUSH;
        const int result = deflate(&stream, flush);
        // The output holds the bound of the whole piece: zlib never runs out.
        ok = stream.avail_in == 0 && stream.avail_out > 0 &&
             (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK || result == Z_BUF_ERROR);
        batch.clear();
    }
    piece.deflatedSize = bound - stream.avail_out;
    deflateEnd(&stream);
    piece.ok = ok;
}

void Compress(const QImage& image, int channels, Piece& piece) noexcept {
    try {
        CompressPiece(image, channels, piece);
    } catch (const std::bad_alloc&) {
        piece.ok = false;
    }
}

void Put32(QByteArray& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

void PutChunk(QByteArray& out, const char (&type)[5], const unsigned char* data, std::size_t length) {
    Put32(out, static_cast<std::uint32_t>(length));
    out.append(type, 4);
    if (length > 0) out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(type), 4);
    if (length > 0) crc = crc32_z(crc, data, length);
    Put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

QByteArray EncodePng(const QImage& image) {
    if (image.isNull()) return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (pixels.isNull()) return {};
    const int channels = alpha ? 4 : 3;
    const int width = pixels.width(), height = pixels.height();
    const std::size_t filtered = (static_cast<std::size_t>(width) * channels + 1) * static_cast<std::size_t>(height);

    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // zlib counts a call's bytes in 32 bits: no piece holds a gigabyte.
    const std::size_t fewest = filtered / kLargestPieceBytes + 1;
    const std::size_t wanted =
        std::max(fewest, std::clamp<std::size_t>(filtered / kPieceBytes, 1, std::min(hardware, kMostThreads)));
    const int count = static_cast<int>(std::min<std::size_t>(wanted, static_cast<std::size_t>(height)));
    std::vector<Piece> pieces(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        pieces[i].firstRow = static_cast<int>(static_cast<long long>(height) * i / count);
        pieces[i].rows = static_cast<int>(static_cast<long long>(height) * (i + 1) / count) - pieces[i].firstRow;
        pieces[i].last = i + 1 == count;
    }
    std::vector<std::thread> threads;
    try {
        threads.reserve(pieces.size());
        for (std::size_t i = 1; i < pieces.size(); ++i)
            threads.emplace_back([&pixels, channels, &piece = pieces[i]] { Compress(pixels, channels, piece); });
    } catch (const std::exception&) {
        // No more threads (or no memory for them): the rest is compressed here.
    }
    Compress(pixels, channels, pieces[0]);
    for (std::size_t i = threads.size() + 1; i < pieces.size(); ++i) Compress(pixels, channels, pieces[i]);
    for (std::thread& thread : threads) thread.join();

    // The zlib stream: header (deflate, 32 KiB window, fastest), the pieces,
    // the Adler-32 of all filtered bytes.
    std::vector<unsigned char> stream{0x78, 0x01};
    uLong adler = 1;
    std::size_t total = 2 + 4;
    for (const Piece& piece : pieces) {
        if (!piece.ok) return {};
        total += piece.deflatedSize;
    }
    stream.reserve(total);
    for (const Piece& piece : pieces) {
        stream.insert(stream.end(), piece.deflated.get(), piece.deflated.get() + piece.deflatedSize);
        adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
    }
    for (int shift : {24, 16, 8, 0}) stream.push_back(static_cast<unsigned char>(adler >> shift));

    QByteArray out;
    out.reserve(static_cast<qsizetype>(total + total / kChunkBytes * 12 + 128));
    out.append("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13];
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;                // bits a channel
    header[9] = alpha ? 6 : 2;    // RGBA or RGB
    header[10] = header[11] = 0;  // deflate, adaptive filtering
    header[12] = 0;               // not interlaced
    PutChunk(out, "IHDR", header, sizeof header);
    if (pixels.dotsPerMeterX() > 0 && pixels.dotsPerMeterY() > 0) {
        unsigned char resolution[9];
        for (int i = 0; i < 4; ++i) {
            resolution[i] =
                static_cast<unsigned char>(static_cast<std::uint32_t>(pixels.dotsPerMeterX()) >> (24 - 8 * i));
            resolution[4 + i] =
                static_cast<unsigned char>(static_cast<std::uint32_t>(pixels.dotsPerMeterY()) >> (24 - 8 * i));
        }
        resolution[8] = 1;  // per metre
        PutChunk(out, "pHYs", resolution, sizeof resolution);
    }
    for (std::size_t at = 0; at < stream.size(); at += kChunkBytes)
        PutChunk(out, "IDAT", stream.data() + at, std::min(kChunkBytes, stream.size() - at));
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace cad
