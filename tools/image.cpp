// PNG and TGA writers. Fixed compression level and no time chunk, so the same image
// always gives the same bytes.
#include "tools/image.h"

#include <zlib.h>

#include <cstdio>

Image makeImage(int width, int height, int channels) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  // The size is computed in size_t so the product does not overflow int, and assign fills every
  // byte with zero.
  image.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
  return image;
}

uint8_t* pixelAt(Image& image, int x, int y) {
  // Rows are packed with no padding: in a 4-wide RGBA image, x = 2, y = 1 gives (4 + 2) * 4 = 24;
  // x and y must lie inside the image.
  return &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
}

static bool isValid(const Image& image) {
  // Both writers refuse an empty image, a channel count other than 3 or 4, or a buffer whose
  // length disagrees with the size.
  return image.width > 0 && image.height > 0 && (image.channels == 3 || image.channels == 4) &&
         image.pixels.size() == static_cast<size_t>(image.width) * image.height * image.channels;
}

static void putBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk is its data length, four type bytes, the data, and a CRC over the type and data but not
// the length.
static void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putBigEndian32(out, static_cast<uint32_t>(data.size()));
  size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // crc32 with a null buffer returns the starting value to feed the real call.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
  putBigEndian32(out, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> encodePng(const Image& image) {
  if (!isValid(image)) return {};
  // Filter type 0 (none) on every row keeps the encoder trivial; deflate does the rest.
  size_t rowBytes = static_cast<size_t>(image.width) * image.channels;
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * image.height);
  // Each row is prefixed with filter byte 0, so a 2-pixel RGBA row takes 9 bytes of raw.
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    const uint8_t* row = image.pixels.data() + y * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // compressBound gives the worst case; compress2 writes the real length back into packedSize,
  // which the resize then keeps.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  // Level 9 is fixed so the same pixels always compress to the same bytes.
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    return {};
  packed.resize(packedSize);

  // The eight-byte PNG signature that every reader checks first.
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBigEndian32(header, static_cast<uint32_t>(image.width));
  putBigEndian32(header, static_cast<uint32_t>(image.height));
  header.push_back(8);                             // bits per channel
  header.push_back(image.channels == 4 ? 6 : 2);   // colour type RGBA or RGB
  header.push_back(0);                             // deflate
  header.push_back(0);                             // adaptive filtering
  header.push_back(0);                             // not interlaced
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});
  return out;
}

static bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and both the write and the close must succeed.
  return std::fclose(file) == 0 && ok;
}

bool writePng(const std::string& path, const Image& image) {
  std::vector<uint8_t> bytes = encodePng(image);
  return !bytes.empty() && writeBytes(path, bytes);
}

bool writeTga(const std::string& path, const Image& image) {
  if (!isValid(image)) return false;
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  // Width and height are 16-bit little-endian fields, low byte first.
  bytes[12] = static_cast<uint8_t>(image.width & 0xFF);
  bytes[13] = static_cast<uint8_t>(image.width >> 8);
  bytes[14] = static_cast<uint8_t>(image.height & 0xFF);
  bytes[15] = static_cast<uint8_t>(image.height >> 8);
  bytes[16] = static_cast<uint8_t>(image.channels * 8);
  // Top-left origin (bit 5), plus the alpha bit count for 32-bit images.
  bytes[17] = static_cast<uint8_t>(0x20 | (image.channels == 4 ? 8 : 0));
  size_t count = static_cast<size_t>(image.width) * image.height;
  // Pixels go out in the same row order as the Image, each swapped from RGB(A) to BGR(A).
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &image.pixels[i * image.channels];
    bytes.push_back(p[2]);  // TGA stores blue, green, red, alpha
    bytes.push_back(p[1]);
    bytes.push_back(p[0]);
    if (image.channels == 4) bytes.push_back(p[3]);
  }
  return writeBytes(path, bytes);
}
