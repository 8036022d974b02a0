// The writer of the text form of component streams (the reader's format): a root
// with its published properties that differ from their defaults, its defined
// properties, and the components it lists as children, nested by parent. What the
// reader could not read back raises EWriteError: a reference to a component the
// root does not own, an infinite or NaN float.
#pragma once
#include <functional>

#include "vcl/component.h"

namespace vcl {

class TStream;
class TCollection;

class TWriter : public TFiler {
  VCL_CLASS(TWriter, TFiler)
public:
  using TFiler::Construct;
  virtual void Construct(TStream& stream);

  void WriteRootComponent(TComponent* root);

  // Values, for the writers of defined properties.
  void WriteInteger(int64_t value);
  void WriteBoolean(bool value);
  void WriteFloat(double value);
  void WriteString(const AnsiString& value);  // quoted; bytes outside 32..126 as #nnn
  void WriteIdent(const AnsiString& ident);
  void WriteListBegin();
  void WriteListEnd();

  TComponent* Root() const { return root_; }

  void DefineProperty(const AnsiString& name, const std::function<void(TReader&)>& read,
                      const std::function<void(TWriter&)>& write, bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, const std::function<void(TStream&)>& read,
                            const std::function<void(TStream&)>& write, bool hasData) override;

private:
  void WriteComponent(TComponent* component);
  void WriteProperties(TPersistent* instance, const AnsiString& prefix);
  void WriteProperty(TPersistent* instance, const TPropInfo& prop, const AnsiString& prefix);
  void WriteCollection(TCollection* collection);
  void BeginProperty(const AnsiString& name);
  void WriteValuePrefix();  // a list puts each value on its own line
  void NewLine();
  void Out(const AnsiString& text);

  TStream* stream_;
  TComponent* root_;
  int indent_;
  int listDepth_;
  AnsiString prefix_;  // of the defined properties being written
};

// A text as the stream's text form writes a string: quoted, a quote doubled, bytes
// outside 32..126 as #nnn ('' when empty).
AnsiString QuotedText(const AnsiString& value);
// Writes root to stream in the text form.
void WriteComponentText(TStream& stream, TComponent* root);

}  // namespace vcl
