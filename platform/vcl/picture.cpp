/*
 * A graphic keeps a whole file's bytes, with the width and height that the subclass's Parse finds
 * in them. LoadFromData is the single way in: it validates the bytes, stores them and fires
 * OnChange. Resize, stream loads and ReadData all pass through it. TPicture owns at most one
 * graphic and hooks that graphic's OnChange to its own. For streaming it writes a "Data" binary
 * property that is the graphic's class name followed by that class's ReadData/WriteData format.
 */
#include "vcl/picture.h"

#include <algorithm>

#include "rtl/format.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/resources.h"
#include "vcl/streams.h"
#include "vcl/writer.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TGraphic);
VCL_CLASS_IMPLEMENT(TBitmap);
VCL_CLASS_IMPLEMENT(TIcon);
VCL_CLASS_IMPLEMENT(TPicture);

namespace {

// Little-endian: the bytes 0x34, 0x12 at `at` give 0x1234. The caller must ensure that at + 1 lies
// inside b.
uint32_t U16(const AnsiString& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}
uint32_t U32(const AnsiString& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// A string of exactly count bytes is filled from the stream's current position.
AnsiString ReadAll(TStream& stream, int64_t count) {
  AnsiString bytes(static_cast<size_t>(count), '\0');
  stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

}  // namespace

// --- TGraphic ---

void TGraphic::LoadFromData(const AnsiString& bytes) {
  // Empty bytes skip Parse and leave the graphic at 0 by 0, which clears it.
  int width = 0, height = 0;
  if (!bytes.empty() && !Parse(bytes, width, height))
    throw EInvalidGraphic(rtl::Format("Invalid %s data", {AnsiString(ClassName())}));
  // State changes only after Parse succeeds, so invalid bytes leave the previous picture intact.
  data_ = bytes;
  width_ = width;
  height_ = height;
  Changed();
}

void TGraphic::LoadFromStream(TStream& stream) { LoadFromData(stream.ReadRemaining()); }

void TGraphic::SaveToStream(TStream& stream) const { stream.WriteString(data_); }

void TGraphic::Assign(TPersistent* source) {
  // Only an exact class match copies directly, so a TBitmap does not copy into a TIcon. Any other
  // source goes through TPersistent::Assign, where the default AssignTo raises.
  if (source && source->ClassType() == ClassType()) {
    auto* g = static_cast<TGraphic*>(source);
    data_ = g->data_;
    width_ = g->width_;
    height_ = g->height_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

void TGraphic::DefineProperties(TFiler& filer) {
  // hasData is false for an empty graphic, so no "Data" is offered for it.
  filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, !Empty());
}

void TGraphic::ReadData(TStream& stream) { LoadFromStream(stream); }
void TGraphic::WriteData(TStream& stream) const { SaveToStream(stream); }

// --- TBitmap ---

bool TBitmap::Parse(const AnsiString& b, int& width, int& height) const {
  // 26 bytes are the 14-byte file header plus a 12-byte core header. A core header stores width
  // and height as 16-bit values at offsets 18 and 20.
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t headerSize = U32(b, 14);
  if (headerSize == 12) {  // OS/2 core header
    width = static_cast<int>(U16(b, 18));
    height = static_cast<int>(U16(b, 20));
    return true;
  }
  // Other headers must be at least 40 bytes long, with a signed 32-bit width and height at offsets
  // 18 and 22.
  if (headerSize < 40 || b.size() < 14 + 40) return false;
  width = static_cast<int32_t>(U32(b, 18));
  int32_t h = static_cast<int32_t>(U32(b, 22));
  height = h < 0 ? -h : h;  // a negative height is a top-down bitmap
  return width >= 0;
}

bool TBitmap::Pixels(std::vector<uint8_t>& rgb) const {
  const AnsiString& b = Data();
  // Core-header bitmaps are not decoded here; they need the 40-byte header fields read below.
  if (b.size() < 54 || U32(b, 14) < 40) return false;
  int32_t width = static_cast<int32_t>(U32(b, 18)), stored = static_cast<int32_t>(U32(b, 22));
  int bits = U16(b, 28);
  // Offset 10 holds the start of the pixel data, and offset 46 holds the number of palette
  // entries.
  uint32_t compression = U32(b, 30), offset = U32(b, 10), colours = U32(b, 46);
  bool topDown = stored < 0;
  int height = topDown ? -stored : stored;
  // Compression 3 is accepted only at 32 bits. Its pixels are still read as blue, green, red
  // bytes, and the fourth byte is skipped.
  if (width <= 0 || height <= 0 || (compression != 0 && !(compression == 3 && bits == 32))) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // The palette follows the headers, at 14 plus the header size. An entry count of 0 means a full
  // table of 2^bits entries.
  size_t palette = 14 + U32(b, 14);
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  // Rows are padded to whole 32-bit words. For example, width 3 at 24 bits gives (72 + 31) / 32 *
  // 4 = 12 bytes.
  size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  // The last row and the palette must lie inside the data; otherwise no pixel is read.
  if (offset + stride * height > b.size() || (bits <= 8 && palette + colours * 4 > b.size())) return false;
  rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row =
        reinterpret_cast<const unsigned char*>(b.data()) + offset + stride * (topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const unsigned char* bgr;
      if (bits >= 24) {
        bgr = row + x * (bits / 8);
      } else {
        // Packed pixels are taken most significant bits first. For example, at 4 bits, x = 3 reads
        // byte 1 with shift 8 - 4 - 4 = 0, which is its low nibble.
        unsigned index = (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
        // An index past the palette falls back to entry 0.
        if (index >= colours) index = 0;
        bgr = reinterpret_cast<const unsigned char*>(b.data()) + palette + index * 4;
      }
      uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // Bytes are stored blue, green, red and are swapped to red, green, blue here.
      out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
    }
  }
  return true;
}

void TBitmap::SetWidth(int width) { Resize(width, Height()); }
void TBitmap::SetHeight(int height) { Resize(Width(), height); }

// The old pixels are read before anything is rebuilt. An empty bitmap has nothing to keep, so
// Pixels is not asked.
void TBitmap::Resize(int width, int height) {
  if (width < 0 || height < 0) throw EInvalidGraphic("Invalid TBitmap size");
  std::vector<uint8_t> rgb;
  if (Width() > 0 && Height() > 0 && !Pixels(rgb)) throw EInvalidGraphic("Cannot resize this TBitmap");
  // A bottom-up 24-bit bitmap, its rows padded to four bytes.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  // For example, width 5 gives 15 bytes per row, padded to 16. The header is 54 bytes: 14 for the
  // file, 40 for the info header.
  const uint32_t pixels = static_cast<uint32_t>(stride * height);
  AnsiString b(54 + pixels, '\0');
  auto put = [&b](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  // The header stores the file size, the pixel offset of 54, the header size of 40, the width, a
  // positive height (bottom-up), 1 plane, 24 bits and the image size. Compression stays 0.
  put(2, 54 + pixels, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixels, 4);
  // Only the overlap of the old and new sizes is copied; the rest keeps its zero bytes, which is
  // black. The output row is flipped because the new bitmap is bottom-up.
  for (int y = 0; y < std::min(height, Height()); ++y)
    for (int x = 0; x < std::min(width, Width()); ++x) {
      const uint8_t* in = &rgb[(static_cast<size_t>(y) * Width() + x) * 3];
      const size_t out = 54 + stride * (height - 1 - y) + static_cast<size_t>(x) * 3;
      b[out] = static_cast<char>(in[2]), b[out + 1] = static_cast<char>(in[1]), b[out + 2] = static_cast<char>(in[0]);
    }
  // Reloading the new bytes re-parses the size and fires OnChange.
  LoadFromData(b);
}

void TBitmap::ReadData(TStream& stream) {
  int32_t size = 0;
  // The size is 4 raw bytes in host byte order, the same layout WriteData produces.
  stream.ReadBuffer(&size, 4);
  if (size < 0) throw EInvalidGraphic("Invalid TBitmap data");
  LoadFromData(ReadAll(stream, size));
}

void TBitmap::WriteData(TStream& stream) const {
  int32_t size = static_cast<int32_t>(Data().size());
  stream.WriteBuffer(&size, 4);
  SaveToStream(stream);
}

void TBitmap::LoadFromResourceName(const AnsiString& name) {
  // The resource stream is freed on every exit, including when the load raises.
  Owned<TResourceStream> stream(TResourceStream::Create(name, AnsiString("BITMAP")));
  LoadFromStream(*stream);
}

// --- TIcon ---

bool TIcon::Parse(const AnsiString& b, int& width, int& height) const {
  // The header must have reserved field 0, type 1 and a non-zero image count, followed by the
  // first 16-byte directory entry. A width or height byte of 0 means 256.
  if (b.size() < 6 + 16 || U16(b, 0) != 0 || U16(b, 2) != 1 || U16(b, 4) == 0) return false;
  width = static_cast<uint8_t>(b[6]) ? static_cast<uint8_t>(b[6]) : 256;
  height = static_cast<uint8_t>(b[7]) ? static_cast<uint8_t>(b[7]) : 256;
  return true;
}

// --- TPicture ---

void TPicture::Destroy() {
  FreeAndNil(graphic_);
  TPersistent::Destroy();
}

// Ownership of graphic passes to the picture. The old graphic is freed only after the new one is
// installed and its OnChange forwards to this picture.
void TPicture::Replace(TGraphic* graphic) {
  TGraphic* old = graphic_;
  graphic_ = graphic;
  if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
  vcl::Free(old);
}

void TPicture::SetGraphic(TGraphic* graphic) {
  Owned<TGraphic> copy;
  if (graphic) {
    // The copy has the source's exact class, so the caller keeps its own graphic. Owned frees the
    // copy if Assign raises, leaving the current graphic untouched.
    copy.reset(CreateInstance<TGraphic>(graphic->ClassType()));
    copy->Assign(graphic);
  }
  Replace(copy.release());
  Changed();
}

template <class G> G* TPicture::GraphicOf() {
  // A graphic of another kind is replaced by a new empty one, and its data is lost.
  if (!graphic_ || !graphic_->Is<G>()) {
    Replace(G::Create());
    Changed();
  }
  return static_cast<G*>(graphic_);
}

TBitmap* TPicture::Bitmap() { return GraphicOf<TBitmap>(); }
TIcon* TPicture::Icon() { return GraphicOf<TIcon>(); }

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (source->Is<TPicture>()) {
    SetGraphic(static_cast<TPicture*>(source)->graphic_);
  } else if (source->Is<TGraphic>()) {
    SetGraphic(static_cast<TGraphic*>(source));
  } else {
    TPersistent::Assign(source);
  }
}

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty(
      "Data",
      [this](TStream& s) {
        // The stream holds one length byte, the class name (so at most 255 characters), then the
        // graphic's own ReadData format.
        uint8_t length = 0;
        s.ReadBuffer(&length, 1);
        AnsiString name = ReadAll(s, length);
        TClass cls = FindClass(name);
        // If ReadData raises, Owned frees the new graphic and the picture keeps its old one.
        Owned<TGraphic> graphic(CreateInstance<TGraphic>(cls));
        graphic->ReadData(s);
        Replace(graphic.release());
        Changed();
      },
      [this](TStream& s) {
        AnsiString name = graphic_->ClassName();
        // The length is cut to a single byte, matching the reader above.
        uint8_t length = static_cast<uint8_t>(name.size());
        s.WriteBuffer(&length, 1);
        s.WriteString(name);
        graphic_->WriteData(s);
      },
      graphic_ && !graphic_->Empty());
}

}  // namespace vcl
