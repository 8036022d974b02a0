/*
 * Writes a component tree as text: "object Name: Class" blocks of "Name = value" lines, nested
 * children, collections as "< item ... end >" and binary data as hex in braces. WriteRootComponent
 * sets root_, against which references and events are checked, then WriteComponent recurses
 * through GetChildren. WriteProperties writes published properties, then lets the instance add its
 * own through DefineProperty and DefineBinaryProperty, with prefix_ carrying the dotted path of a
 * sub-object. indent_ counts nesting levels, and listDepth_ puts each value in a list on its own
 * line.
 */
#include "vcl/writer.h"

#include <charconv>
#include <cmath>

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/collection.h"
#include "vcl/owned.h"
#include "vcl/streams.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TWriter);

void TWriter::Construct(TStream& stream) {
  TFiler::Construct();
  stream_ = &stream;
}

void TWriter::Out(const AnsiString& text) { stream_->WriteString(text); }

void TWriter::NewLine() {
  // Each level indents two spaces: with indent_ at 2 this writes "\r\n" and four spaces.
  Out("\r\n" + AnsiString(static_cast<size_t>(indent_) * 2, ' '));
}

void TWriter::BeginProperty(const AnsiString& name) {
  NewLine();
  Out(name + " = ");
}

void TWriter::WriteRootComponent(TComponent* root) {
  // root_ must be set before WriteComponent, which writes the root without a leading line break
  // and compares references with it.
  root_ = root;
  indent_ = 0;
  WriteComponent(root);
  Out("\r\n");
}

void TWriter::WriteComponent(TComponent* component) {
  if (component != root_) NewLine();
  Out("object ");
  if (!component->Name().empty()) Out(component->Name() + ": ");
  Out(component->ClassName());
  ++indent_;
  // csWriting stays set while properties and children are written; the ScopeGuard clears it even
  // when a property throws EWriteError.
  component->IncludeState(csWriting);
  {
    ScopeGuard restore([component] { component->ExcludeState(csWriting); });
    WriteProperties(component, "");
    // Children are written inside their parent's block, one level deeper.
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, root_);
  }
  --indent_;
  NewLine();
  Out("end");
}

void TWriter::WriteProperties(TPersistent* instance, const AnsiString& prefix) {
  for (const TPropInfo* prop : GetPropList(instance->ClassType()))
    if (IsStoredProp(instance, *prop)) WriteProperty(instance, *prop, prefix);
  // prefix_ is saved and restored because a nested WriteProperties for a sub-object changes it,
  // and the outer instance's defined properties must keep the outer path.
  AnsiString saved = prefix_;
  prefix_ = prefix;
  instance->DefineProperties(*this);
  prefix_ = saved;
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo& prop, const AnsiString& prefix) {
  AnsiString name = prefix + prop.Name;
  // A sub-object is written whatever its default: a null one or an empty collection is skipped,
  // and any other persistent is flattened into "Sub.Value = ..." lines.
  if (prop.Kind == TTypeKind::Class) {
    TObject* sub = prop.GetObj(instance);
    if (!sub) return;
    if (sub->Is<TCollection>()) {
      auto* collection = static_cast<TCollection*>(sub);
      if (collection->Count() == 0) return;
      BeginProperty(name);
      WriteCollection(collection);
    } else {
      WriteProperties(static_cast<TPersistent*>(sub), name + ".");
    }
    return;
  }
  if (IsDefaultValue(instance, prop)) return;
  switch (prop.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Color: {
      // A property without a setter is skipped, since a reader could not set it back.
      if (!prop.SetOrd) return;
      int64_t value = prop.GetOrd(instance);
      AnsiString ident;
      BeginProperty(name);
      // A value that has a name in the ident map is written as that name, looked up through its
      // low 32 bits.
      if (prop.Idents && IntToIdent(prop.Idents, static_cast<int32_t>(value), ident))
        WriteIdent(ident);
      else
        WriteInteger(value);
      return;
    }
    case TTypeKind::Boolean:
    case TTypeKind::Enumeration:
      if (!prop.SetOrd) return;
      BeginProperty(name);
      WriteIdent(prop.Enum->NameOf(static_cast<int>(prop.GetOrd(instance))));
      return;
    case TTypeKind::Set:
      if (!prop.SetOrd) return;
      BeginProperty(name);
      Out(SetToString(*prop.Enum, static_cast<uint64_t>(prop.GetOrd(instance))));
      return;
    case TTypeKind::Float:
      if (!prop.SetFloat) return;
      BeginProperty(name);
      WriteFloat(prop.GetFloat(instance));
      return;
    case TTypeKind::String:
      if (!prop.SetStr) return;
      BeginProperty(name);
      WriteString(prop.GetStr(instance));
      return;
    case TTypeKind::Component: {
      if (!prop.SetObj) return;
      auto* ref = static_cast<TComponent*>(prop.GetObj(instance));
      // ref is not null here, because IsDefaultValue already returned for a null reference; an
      // unnamed component is skipped.
      if (ref->Name().empty()) return;
      // The reader finds the root and the root's components only.
      if (ref != root_ && ref->Owner() != root_)
        throw rtl::EWriteError(rtl::Format("Cannot write %s: %s does not belong to %s",
                                           {name, ref->Name(), root_->Name()}));
      BeginProperty(name);
      WriteIdent(ref->Name());
      return;
    }
    case TTypeKind::Method: {
      TMethod method = prop.GetMeth(instance);
      // Only a handler bound to a published method of the root is written; a plain function
      // handler has no Data, and a Data equal to root_ comes with a method Info.
      if (!prop.SetMeth || method.Data != root_) return;
      BeginProperty(name);
      WriteIdent(method.Info->Name);
      return;
    }
    case TTypeKind::Class:
    case TTypeKind::Unknown:
      return;
  }
}

void TWriter::WriteCollection(TCollection* collection) {
  // Each item goes on its own line one level inside the brackets, its properties a level deeper.
  Out("<");
  ++indent_;
  for (int i = 0; i < collection->Count(); ++i) {
    NewLine();
    Out("item");
    ++indent_;
    WriteProperties(collection->Items(i), "");
    --indent_;
    NewLine();
    Out("end");
  }
  --indent_;
  Out(">");
}

void TWriter::DefineProperty(const AnsiString& name, const std::function<void(TReader&)>&,
                             const std::function<void(TWriter&)>& write, bool hasData) {
  // The reader callback plays no part in writing; nothing is written when hasData is false or
  // there is no writer.
  if (!hasData || !write) return;
  BeginProperty(prefix_ + name);
  write(*this);
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const std::function<void(TStream&)>&,
                                   const std::function<void(TStream&)>& write, bool hasData) {
  if (!hasData || !write) return;
  // The data is gathered in memory first so that its size is known; it is written 32 bytes, or 64
  // hex digits, per line, so 40 bytes give lines of 64 and 16 digits.
  Owned<TMemoryStream> data(TMemoryStream::Create());
  write(*data);
  BeginProperty(prefix_ + name);
  Out("{");
  ++indent_;
  static const char hex[] = "0123456789ABCDEF";
  const uint8_t* bytes = data->Memory();
  int64_t size = data->Size();
  for (int64_t i = 0; i < size; i += 32) {
    NewLine();
    AnsiString line;
    for (int64_t j = i; j < size && j < i + 32; ++j) {
      line += hex[bytes[j] >> 4];
      line += hex[bytes[j] & 15];
    }
    Out(line);
  }
  --indent_;
  Out("}");
}

void TWriter::WriteValuePrefix() {
  // Inside a list each value starts its own line; at top level it follows "Name = " on the same
  // line.
  if (listDepth_ > 0) NewLine();
}

void TWriter::WriteInteger(int64_t value) {
  WriteValuePrefix();
  Out(rtl::IntToStr(value));
}

void TWriter::WriteBoolean(bool value) { WriteIdent(value ? "True" : "False"); }

void TWriter::WriteFloat(double value) {
  if (!std::isfinite(value))  // the text form has no infinities nor NaNs
    throw rtl::EWriteError(rtl::Format("Cannot write the floating point value %s",
                                       {AnsiString(std::isnan(value) ? "NaN" : value > 0 ? "INF" : "-INF")}));
  WriteValuePrefix();
  char buffer[64];
  // The shortest form that reads back exactly: 2 to the 63rd comes out as 19 digits with neither
  // dot nor exponent, so it is rewritten as "9.223372036854775808e+18".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  AnsiString text(buffer, result.ptr);
  // A whole number too large for a 64-bit integer would read back as an integer that
  // overflows: such a value is written with an exponent.
  if (text.find_first_of(".e") == AnsiString::npos && std::fabs(value) >= 9.2e18)
    text = AnsiString(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr);
  Out(text);
}

void TWriter::WriteString(const AnsiString& value) {
  WriteValuePrefix();
  Out(QuotedText(value));
}

void TWriter::WriteIdent(const AnsiString& ident) {
  WriteValuePrefix();
  Out(ident);
}

void TWriter::WriteListBegin() {
  WriteValuePrefix();
  Out("(");
  // A list raises both depth and indent; WriteListEnd closes it right after the last value, with
  // no line break.
  ++listDepth_;
  ++indent_;
}

void TWriter::WriteListEnd() {
  Out(")");
  --listDepth_;
  --indent_;
}

AnsiString QuotedText(const AnsiString& value) {
  // Printable ASCII runs go in quotes with each quote doubled, and other bytes go outside as
  // #code: "it's" plus a tab gives 'it''s'#9, and an empty string gives ''.
  AnsiString out;
  bool quoted = false;
  for (unsigned char c : value) {
    if (c >= ' ' && c <= '~') {
      if (!quoted) out += '\'';
      quoted = true;
      out += static_cast<char>(c);
      if (c == '\'') out += '\'';
    } else {
      if (quoted) out += '\'';
      quoted = false;
      out += '#' + rtl::IntToStr(c);
    }
  }
  if (quoted) out += '\'';
  return out.empty() ? AnsiString("''") : out;
}

void WriteComponentText(TStream& stream, TComponent* root) {
  // The writer exists only for this call; the stream stays the caller's.
  Owned<TWriter> writer(TWriter::Create(stream));
  writer->WriteRootComponent(root);
}

}  // namespace vcl
