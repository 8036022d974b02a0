// Pictures: TGraphic and its BMP and ICO kinds, kept as the file's bytes, and
// TPicture, the holder a control publishes. Streams store a bitmap's "Data" as its
// size and bytes, and a picture's "Data" as the graphic's class name and then the
// graphic's own data.
#pragma once
#include "vcl/canvas.h"

namespace vcl {

RTL_DECLARE_EXCEPTION(EInvalidGraphic, rtl::Exception);

class TGraphic : public TPersistent {
  VCL_CLASS(TGraphic, TPersistent)
public:
  virtual bool Empty() const { return data_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const AnsiString& Data() const { return data_; }

  // The whole file's bytes, from the stream's position to its end;
  // EInvalidGraphic when they are not of this kind.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  void LoadFromData(const AnsiString& bytes);
  void Assign(TPersistent* source) override;
  void DefineProperties(TFiler& filer) override;
  // The defined "Data" as streams keep it.
  virtual void ReadData(TStream& stream);
  virtual void WriteData(TStream& stream) const;

  TNotifyEvent OnChange;

protected:
  // Width and height of the file's bytes; false when they are not of this kind.
  virtual bool Parse(const AnsiString& bytes, int& width, int& height) const = 0;
  void Changed();

private:
  AnsiString data_;
  int width_;
  int height_;
};

class TBitmap : public TGraphic {
  VCL_CLASS(TBitmap, TGraphic)
public:
  // The named resource of type BITMAP (a .bmp file); EResNotFound without one.
  void LoadFromResourceName(const AnsiString& name);
  void ReadData(TStream& stream) override;  // a 32-bit size, then the file
  void WriteData(TStream& stream) const override;
  // The picture as rows of RGB bytes, top row first: uncompressed bitmaps of 1, 4,
  // 8, 24 or 32 bits a pixel; false for any other.
  bool Pixels(std::vector<uint8_t>& rgb) const;
  // A new size keeps the picture's top-left part; what it adds is black. The picture
  // becomes a 24-bit bitmap; EInvalidGraphic for one Pixels cannot read.
  void SetWidth(int width);
  void SetHeight(int height);

protected:
  bool Parse(const AnsiString& bytes, int& width, int& height) const override;

private:
  void Resize(int width, int height);
};

class TIcon : public TGraphic {
  VCL_CLASS(TIcon, TGraphic)
protected:
  bool Parse(const AnsiString& bytes, int& width, int& height) const override;
};

class TPicture : public TPersistent {
  VCL_CLASS(TPicture, TPersistent)
public:
  void Destroy() override;

  TGraphic* Graphic() const { return graphic_; }
  void SetGraphic(TGraphic* graphic);  // a copy of graphic (nil clears)
  // The graphic as a bitmap or icon, replacing a graphic of another kind by an
  // empty one.
  TBitmap* Bitmap();
  TIcon* Icon();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  void Assign(TPersistent* source) override;  // a picture or a graphic
  void DefineProperties(TFiler& filer) override;

  TNotifyEvent OnChange;

private:
  template <class G> G* GraphicOf();
  void Replace(TGraphic* graphic);
  void Changed();

  TGraphic* graphic_;
};

}  // namespace vcl
