/*
 * TReader reads the text form of component definitions. A Tokenizer scans the text into tokens,
 * and TextTokens serves them with one token of look-ahead. Recursive descent then runs
 * ReadRootComponent, ReadObjectBody, ReadChild or ReadProperty, and ReadPropValue, creating
 * components and setting their published properties. A component reference that is not yet known
 * becomes a fixup, resolved after the whole root is read. A LoadSession collects the components
 * read: Finish calls Loaded once on each after all roots, and Abandon clears their loading states.
 * Live sessions and readers sit in linked lists, so components and instances being destroyed can
 * be removed from them.
 */
#include "vcl/reader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/collection.h"
#include "vcl/internal.h"
#include "vcl/owned.h"
#include "vcl/resources.h"
#include "vcl/streams.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TReader);

enum class TokenKind { Symbol, Integer, Float, String, Binary, Char, End };

// Only the field that matches Kind is meaningful. Line is the line where the token starts.
struct TextToken {
  TokenKind Kind;
  AnsiString Text;  // symbol, string value or binary bytes
  int64_t Int;
  double Float;
  char Ch;
  int Line;
};

// A component-valued property whose named component was not found yet. Instance becomes null if
// that object is destroyed before resolution.
struct TReader::Fixup {
  TPersistent* Instance;
  const TPropInfo* Prop;
  AnsiString Name;
  int Line;
};

namespace {

// Every parse error is an EReadError that already carries " on line N". ReadProperty therefore
// rethrows these unchanged.
[[noreturn]] void ParseError(const AnsiString& message, int line) {
  throw rtl::EReadError(rtl::Format("%s on line %d", {message, line}));
}

// A token as the stream writes it, for a message.
AnsiString Shown(const TextToken& token) {
  switch (token.Kind) {
    case TokenKind::Symbol: return token.Text;
    case TokenKind::Integer: return std::to_string(token.Int);
    case TokenKind::Float: return rtl::Format("%f", {token.Float});
    case TokenKind::String: return "'" + token.Text + "'";
    case TokenKind::Binary: return "{...}";
    case TokenKind::Char: return AnsiString(1, token.Ch);
    case TokenKind::End: break;
  }
  return "end of file";
}

// Identifiers start with an ASCII letter or underscore. Digits and dots may follow (see Read), so
// "Font.Size" is one symbol.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Tokenizer {
public:
  explicit Tokenizer(std::string_view text) : s_(text) {}

  // The next token; at the end of the text an End token, again on every call.
  TextToken Read() {
    SkipBlanks();
    TextToken t{TokenKind::End, {}, 0, 0, 0, line_};
    if (p_ >= s_.size()) return t;
    char c = s_[p_];
    if (IsIdentStart(c)) {
      t.Kind = TokenKind::Symbol;
      while (p_ < s_.size() && (IsIdentStart(s_[p_]) || IsDigit(s_[p_]) || s_[p_] == '.')) t.Text += s_[p_++];
    } else if (IsDigit(c) || c == '$' || (c == '-' && p_ + 1 < s_.size() && (IsDigit(s_[p_ + 1]) || s_[p_ + 1] == '$'))) {
      ReadNumber(t);
    } else if (c == '\'' || c == '#') {
      t.Kind = TokenKind::String;
      t.Text = ReadString();
    } else if (c == '{') {
      t.Kind = TokenKind::Binary;
      t.Text = ReadBinary();
    } else {
      // Any other character, such as "=", ":" or "[", becomes a one-character token.
      t.Kind = TokenKind::Char;
      t.Ch = c;
      ++p_;
    }
    return t;
  }

private:
  void SkipBlanks() {
    // Every byte up to space counts as blank, including control characters and carriage returns.
    // Only newline advances the line count.
    while (p_ < s_.size() && static_cast<unsigned char>(s_[p_]) <= ' ') {
      if (s_[p_] == '\n') ++line_;
      ++p_;
    }
  }

  void ReadNumber(TextToken& t) {
    size_t start = p_;
    bool negative = s_[p_] == '-';
    if (negative) ++p_;
    // A hex number is limited to 16 digits, so it fits in 64 bits. For example, "-$1" gives 0 - 1,
    // all bits set, which is -1 as int64.
    if (s_[p_] == '$') {
      ++p_;
      uint64_t value = 0;
      size_t digits = 0;
      while (p_ < s_.size() && HexValue(s_[p_]) >= 0) {
        value = value * 16 + static_cast<uint64_t>(HexValue(s_[p_++]));
        if (++digits > 16) ParseError("Invalid integer value", line_);
      }
      if (digits == 0) ParseError("Invalid integer value", line_);
      t.Kind = TokenKind::Integer;
      t.Int = static_cast<int64_t>(negative ? 0 - value : value);  // two's complement, as the writer's hex
      return;
    }
    bool isFloat = false;
    while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
    // A dot counts only when a digit follows it. "1." ends the integer at "1" and leaves the dot
    // as a Char token.
    if (p_ < s_.size() && s_[p_] == '.' && p_ + 1 < s_.size() && IsDigit(s_[p_ + 1])) {
      isFloat = true;
      ++p_;
      while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
    }
    // An exponent is taken only when digits follow it. "2e" stays the integer 2, and "e" starts
    // the next symbol.
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      size_t q = p_ + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && IsDigit(s_[q])) {
        isFloat = true;
        p_ = q;
        while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
      }
    }
    AnsiString text(s_.substr(start, p_ - start));
    if (isFloat) {
      t.Kind = TokenKind::Float;
      t.Float = std::strtod(text.c_str(), nullptr);
    } else {
      t.Kind = TokenKind::Integer;
      // errno is reset first, so only an overflow in this strtoll call raises.
      errno = 0;
      t.Int = std::strtoll(text.c_str(), nullptr, 10);
      if (errno == ERANGE) ParseError("Invalid integer value", line_);
    }
  }

  // Quoted parts and #nnn codes, adjacent or joined by "+" across lines.
  AnsiString ReadString() {
    AnsiString result;
    for (;;) {
      if (p_ < s_.size() && s_[p_] == '\'') {
        ++p_;
        for (;;) {
          // A quoted part cannot span a line. Two quotes in a row stand for one: 'it''s' reads as
          // it's.
          if (p_ >= s_.size() || s_[p_] == '\n' || s_[p_] == '\r') ParseError("Unterminated string", line_);
          if (s_[p_] == '\'') {
            if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
              result += '\'';
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          result += s_[p_++];
        }
      } else if (p_ < s_.size() && s_[p_] == '#') {
        ++p_;
        int base = 10;
        if (p_ < s_.size() && s_[p_] == '$') {
          ++p_;
          base = 16;
        }
        int code = 0;
        size_t digits = 0;
        // The code is decimal, or hex after "$", and may not exceed 255. For example, #65 adds
        // "A".
        for (; p_ < s_.size(); ++p_, ++digits) {
          int digit = base == 16 ? HexValue(s_[p_]) : IsDigit(s_[p_]) ? s_[p_] - '0' : -1;
          if (digit < 0) break;
          code = code * base + digit;
          if (code > 255) ParseError("Invalid string constant", line_);
        }
        if (digits == 0) ParseError("Invalid string constant", line_);
        result += static_cast<char>(code);
      } else {
        // A "+" continues the string with the next one.
        size_t save = p_;
        int saveLine = line_;
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == '+') {
          ++p_;
          SkipBlanks();
          if (p_ < s_.size() && (s_[p_] == '\'' || s_[p_] == '#')) continue;
          // A "+" must be followed by another quoted part or "#" code.
          ParseError("String expected", line_);
        }
        p_ = save;
        line_ = saveLine;
        return result;
      }
    }
  }

  // Hex digit pairs may be separated by blanks and newlines anywhere. {0A FF} gives two bytes; an
  // odd number of digits is rejected.
  AnsiString ReadBinary() {
    int startLine = line_;
    ++p_;
    AnsiString bytes;
    int high = -1;
    for (;;) {
      SkipBlanks();
      // Text ending inside the braces is reported at the line of the opening brace.
      if (p_ >= s_.size()) ParseError("Invalid binary value", startLine);
      char c = s_[p_++];
      if (c == '}') break;
      int v = HexValue(c);
      if (v < 0) ParseError("Invalid binary value", line_);
      if (high < 0) {
        high = v;
      } else {
        bytes += static_cast<char>(high * 16 + v);
        high = -1;
      }
    }
    if (high >= 0) ParseError("Invalid binary value", line_);
    return bytes;
  }

  std::string_view s_;
  size_t p_ = 0;
  int line_ = 1;
};

// Heads of singly linked lists holding the live sessions and readers, newest first.
LoadSession* activeSessions = nullptr;
TReader* activeReaders = nullptr;

}  // namespace

// The tokens of a text, taken one at a time behind one of look-ahead: a definition of
// thousands of components is never held as a list of tokens.
class TextTokens {
public:
  // A text read where it lies, which outlives the tokens.
  explicit TextTokens(std::string_view text) : text_(text), tokenizer_(text_) { Start(); }
  explicit TextTokens(AnsiString text) : kept_(std::move(text)), text_(kept_), tokenizer_(text_) { Start(); }
  TextTokens(const TextTokens&) = delete;
  TextTokens& operator=(const TextTokens&) = delete;

  const TextToken& Peek() const { return next_; }

  TextToken Take() {
    // At the end, Take returns the End token again without advancing, and Line keeps its value.
    if (next_.Kind == TokenKind::End) return next_;
    lastLine_ = next_.Line;
    // Hands back the current token and reads the following one in its place.
    return std::exchange(next_, tokenizer_.Read());
  }

  // The line of the token last taken; before the first, of the first.
  int Line() const { return lastLine_ > 0 ? lastLine_ : next_.Line; }

private:
  void Start() {
    // A text no tokens make is refused before anything is read from it.
    for (Tokenizer check(text_); check.Read().Kind != TokenKind::End;) {
    }
    // Read for real only after the check pass, so each text is scanned twice in total.
    next_ = tokenizer_.Read();
  }

  // Must be declared before text_ and tokenizer_, because members are initialised in declaration
  // order: text_ views kept_, and tokenizer_ views text_.
  const AnsiString kept_;
  const std::string_view text_;
  Tokenizer tokenizer_;
  TextToken next_;
  int lastLine_ = 0;
};

// --- LoadSession ---

LoadSession::LoadSession() : next_(activeSessions) { activeSessions = this; }

// Unlinks this session wherever it sits in the list, so sessions need not end in reverse order.
LoadSession::~LoadSession() {
  for (LoadSession** s = &activeSessions; *s; s = &(*s)->next_)
    if (*s == this) {
      *s = next_;
      break;
    }
}

// places_ maps each component to its slot in loaded_. A repeated Add is ignored, so a component
// read by several roots gets Loaded only once.
void LoadSession::Add(TComponent* component) {
  if (places_.emplace(component, loaded_.size()).second) loaded_.push_back(component);
}

// The slot is set to null rather than erased, so the other indices in places_ stay valid while
// Finish runs.
void LoadSession::Forget(TComponent* component) {
  auto it = places_.find(component);
  if (it == places_.end()) return;
  loaded_[it->second] = nullptr;
  places_.erase(it);
}

// Runs by index because a Loaded call may add or destroy components. Each component is forgotten
// before its Loaded call, so a later ForgetEverywhere finds nothing stale. Components destroyed
// meanwhile have null slots and are skipped.
void LoadSession::Finish() {
  for (size_t i = 0; i < loaded_.size(); ++i) {
    TComponent* c = loaded_[i];
    if (!c) continue;
    Forget(c);
    c->Loaded();
  }
  loaded_.clear();
}

// Clears the loading and reading states without calling Loaded.
void LoadSession::Abandon() {
  for (TComponent* c : loaded_)
    if (c) {
      c->ExcludeState(csLoading);
      c->ExcludeState(csReading);
    }
  loaded_.clear();
  places_.clear();
}

// Nulls this component's slot in every live session, so no session calls Loaded on it later.
void LoadSession::ForgetEverywhere(TComponent* component) {
  for (LoadSession* s = activeSessions; s; s = s->next_) s->Forget(component);
}

void detail::ForgetLoadedComponent(TComponent* component) { LoadSession::ForgetEverywhere(component); }

// --- TReader ---

void detail::ForgetReferenceFixups(TPersistent* instance) {
  // TPersistent::Destroy calls this. A destroyed instance's pending fixups are then skipped in
  // ResolveFixups instead of being applied to an object that is gone.
  for (TReader* r = activeReaders; r; r = r->nextReader_)
    for (TReader::Fixup& f : *r->fixups_)
      if (f.Instance == instance) f.Instance = nullptr;
}

void TReader::Construct(TStream& stream) {
  TFiler::Construct();
  if (stream.Is<TResourceStream>()) {
    // A resource lies in the program for as long as it runs: read where it is.
    auto& resource = *stream.As<TResourceStream>();
    const int64_t start = resource.Position();
    // A position past the end gives a size of 0 rather than a negative one.
    const int64_t size = std::max<int64_t>(resource.Size() - start, 0);
    resource.Seek(size, soFromCurrent);  // as reading it out would
    const char* text = reinterpret_cast<const char*>(resource.Memory());
    tokens_ = new TextTokens(size == 0 ? std::string_view() : std::string_view(text + start, size));
  } else {
    // Any other stream is copied from its position to its end, and TextTokens keeps that copy.
    tokens_ = new TextTokens(stream.ReadRemaining());
  }
  fixups_ = new std::vector<Fixup>();
  // The reader joins activeReaders so that ForgetReferenceFixups can reach its fixups.
  nextReader_ = activeReaders;
  activeReaders = this;
}

// Leaves the reader list before the fixups are deleted.
void TReader::Destroy() {
  for (TReader** r = &activeReaders; *r; r = &(*r)->nextReader_)
    if (*r == this) {
      *r = nextReader_;
      break;
    }
  delete tokens_;
  tokens_ = nullptr;
  delete fixups_;
  fixups_ = nullptr;
  TFiler::Destroy();
}

const TextToken& TReader::Peek() const { return tokens_->Peek(); }

TextToken TReader::Next() { return tokens_->Take(); }

int TReader::Line() const { return tokens_->Line(); }

void TReader::Error(const AnsiString& message) const { ParseError(message, Line()); }

bool TReader::PeekSymbol(const char* word) const {
  return Peek().Kind == TokenKind::Symbol && rtl::SameText(Peek().Text, word);
}

bool TReader::PeekChar(char c) const { return Peek().Kind == TokenKind::Char && Peek().Ch == c; }

void TReader::Expect(char c) {
  // The error names the line of the unexpected token, not the last token taken.
  if (!PeekChar(c)) ParseError(rtl::Format("'%s' expected", {AnsiString(1, c)}), Peek().Line);
  Next();
}

AnsiString TReader::ExpectSymbol() {
  if (Peek().Kind != TokenKind::Symbol) ParseError("Identifier expected", Peek().Line);
  return Next().Text;
}

// Without a caller's session, a local one is used: Finish calls Loaded after success, and Abandon
// clears the states on failure. With a caller's session, the caller finishes it, as
// ReadComponentRes does.
void TReader::ReadRootComponent(TComponent* root, LoadSession* session) {
  LoadSession own;
  session_ = session ? session : &own;
  root_ = root;
  parent_ = root;
  try {
    // The root may start with either "object" or "inherited".
    if (!PeekSymbol("object") && !PeekSymbol("inherited")) ParseError("'object' expected", Peek().Line);
    Next();
    AnsiString name = ExpectSymbol();
    if (PeekChar(':')) {
      Next();
      ExpectSymbol();  // the class: the root exists already
    } else {
      // With no colon, the single symbol was the class name, so there is no name to apply.
      name.clear();
    }
    root->IncludeState(csLoading);
    root->IncludeState(csReading);
    // The root joins the session before its body is read, so it receives Loaded with its children.
    session_->Add(root);
    if (!name.empty() && !rtl::SameText(name, root->Name())) {
      // Another root of the same owner may hold the name: take the first free variant.
      AnsiString unique = name;
      TComponent* owner = root->Owner();
      // If another component of the owner holds the name, the variants Form1_1, Form1_2 and so on
      // are tried until one is free or already belongs to this root.
      for (int i = 1; owner && owner->FindComponent(unique) && owner->FindComponent(unique) != root; ++i)
        unique = rtl::Format("%s_%d", {name, i});
      root->SetName(unique);
    }
    ReadObjectBody(root);
    // Anything after the root's final "end" is rejected.
    if (Peek().Kind != TokenKind::End) ParseError("End of file expected", Peek().Line);
    // Fixups are resolved only after the whole root, so a property may name a component defined
    // further down.
    ResolveFixups();
    root->ExcludeState(csReading);
  } catch (...) {
    // csReading is always cleared; csLoading stays until Loaded runs or the session is abandoned.
    root->ExcludeState(csReading);
    if (!session) own.Abandon();
    throw;
  }
  if (!session) own.Finish();
}

void TReader::ReadObjectBody(TComponent* instance) {
  for (;;) {
    // Text that ends before "end" fails here instead of looping.
    if (Peek().Kind == TokenKind::End) ParseError("'end' expected", Peek().Line);
    if (PeekSymbol("end")) {
      Next();
      return;
    }
    if (PeekSymbol("object") || PeekSymbol("inherited") || PeekSymbol("inline"))
      ReadChild(instance);
    else
      ReadProperty(instance);
  }
}

// "inherited" reuses a component the root already has under that name, for example one read from
// an ancestor's resource. "object" and "inline" create a new instance of the named class.
void TReader::ReadChild(TComponent* parent) {
  int line = Peek().Line;
  bool inherited = PeekSymbol("inherited");
  Next();
  AnsiString name = ExpectSymbol();
  AnsiString className;
  if (PeekChar(':')) {
    Next();
    className = ExpectSymbol();
  } else {
    className = name;
    name.clear();
  }
  // The bracketed number is read and discarded.
  if (PeekChar('[')) {  // a child position, kept by the order of the stream
    Next();
    if (Peek().Kind != TokenKind::Integer) ParseError("Number expected", Peek().Line);
    Next();
    Expect(']');
  }

  TComponent* component = nullptr;
  bool created = false;
  if (inherited) {
    component = root_->FindComponent(name);
    if (!component) ParseError(rtl::Format("Ancestor for '%s' not found", {name}), line);
    component->IncludeState(csLoading);
  } else {
    TClass cls = GetClass(className);
    // The class must be registered, descend from TComponent and be able to create an instance.
    if (!cls || !cls->InheritsFrom(TComponent::StaticClass()) || !cls->NewInstance)
      ParseError(rtl::Format("Class %s not found", {className}), line);
    auto* fresh = static_cast<TComponent*>(cls->NewInstance());
    fresh->IncludeState(csLoading);
    try {
      ConstructObject(fresh, root_);
    } catch (rtl::Exception& e) {
      // Errors from construction and naming get the child's line added, since they are not
      // EReadErrors.
      e.SetMessage(rtl::Format("%s on line %d", {e.Message(), line}));
      throw;
    }
    component = fresh;
    created = true;
  }
  // Inherited components also join the session, so they receive Loaded again after this read.
  session_->Add(component);
  TComponent* oldParent = parent_;
  try {
    if (created) {
      try {
        component->SetName(name);
      } catch (rtl::Exception& e) {
        e.SetMessage(rtl::Format("%s on line %d", {e.Message(), line}));
        throw;
      }
      // Only new components get the name and the parent. An inherited one keeps both from its
      // earlier read.
      component->SetParentComponent(parent);
    }
    component->IncludeState(csReading);
    // parent_ names the component whose body is being read. It is restored on both the normal and
    // the failing path.
    parent_ = component;
    ReadObjectBody(component);
    parent_ = oldParent;
    component->ExcludeState(csReading);
  } catch (...) {
    parent_ = oldParent;
    // A component created here is freed on failure; an inherited one survives and only loses
    // csReading.
    if (created)
      component->Free();
    else
      component->ExcludeState(csReading);
    throw;
  }
}

// A dotted path walks class-typed sub-objects. For "Font.Size = 8", Font must be a Class property
// with a non-null object, and Size is then set on that object.
void TReader::ReadProperty(TPersistent* instance) {
  if (Peek().Kind != TokenKind::Symbol) ParseError("Identifier expected", Peek().Line);
  TextToken pathToken = Next();
  const AnsiString& path = pathToken.Text;
  int line = pathToken.Line;
  Expect('=');
  try {
    TPersistent* obj = instance;
    size_t start = 0;
    for (;;) {
      size_t dot = path.find('.', start);
      AnsiString part = path.substr(start, dot == AnsiString::npos ? AnsiString::npos : dot - start);
      const TPropInfo* prop = GetPropInfo(obj->ClassType(), part);
      if (dot == AnsiString::npos) {
        // A real non-field property goes to ReadPropValue. Otherwise the last part is offered to
        // DefineProperties through definedName_: a matching DefineProperty or DefineBinaryProperty
        // reads the value and clears the name. A name still set means nothing claimed it.
        if (prop && !prop->IsField) {
          ReadPropValue(obj, *prop);
        } else {
          definedName_ = part;
          definedLine_ = line;
          obj->DefineProperties(*this);
          if (!definedName_.empty()) {
            // Cleared before raising, so a later read does not see a stale name.
            definedName_.clear();
            ParseError(rtl::Format("Property %s does not exist", {path}), line);
          }
        }
        return;
      }
      if (!prop || prop->Kind != TTypeKind::Class)
        ParseError(rtl::Format("Property %s does not exist", {path}), line);
      TObject* sub = prop->GetObj(obj);
      if (!sub) ParseError(rtl::Format("Property %s does not exist", {path}), line);
      obj = static_cast<TPersistent*>(sub);
      start = dot + 1;
    }
  } catch (rtl::EReadError&) {
    throw;
  } catch (rtl::Exception& e) {
    e.SetMessage(rtl::Format("%s on line %d", {e.Message(), line}));
    throw;
  }
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& prop) {
  int line = Peek().Line;
  // Names the property and the value as written and, for an enumeration or a set, the
  // names it accepts.
  auto invalidAs = [&](const AnsiString& shown) {
    AnsiString message =
        rtl::Format("Invalid property value on line %d: %s = %s", {line, AnsiString(prop.Name), shown});
    const bool named =
        prop.Kind == TTypeKind::Boolean || prop.Kind == TTypeKind::Enumeration || prop.Kind == TTypeKind::Set;
    if (named && prop.Enum) message += AnsiString(" (valid: ") + prop.Enum->Elements + ")";
    throw rtl::EReadError(message);
  };
  // Shows the next token without consuming it.
  auto invalid = [&]() { invalidAs(Shown(Peek())); };
  auto requireSetter = [&](bool present) {
    if (!present) ParseError(rtl::Format("Property %s is read-only", {AnsiString(prop.Name)}), line);
  };
  switch (prop.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Color: {
      int64_t value = 0;
      int32_t named;
      if (Peek().Kind == TokenKind::Integer)
        value = Next().Int;
      else if (Peek().Kind == TokenKind::Symbol && prop.Idents && IdentToInt(prop.Idents, Peek().Text, named))
        value = (Next(), named);
      else
        invalid();
      // Values from INT32_MIN up to UINT32_MAX pass, so unsigned hex such as $FFFFFFFF
      // (4294967295) is stored as int32 -1.
      if (value < INT32_MIN || value > UINT32_MAX) invalidAs(std::to_string(value));
      requireSetter(prop.SetOrd);
      prop.SetOrd(instance, static_cast<int32_t>(value));
      return;
    }
    case TTypeKind::Boolean:
    case TTypeKind::Enumeration: {
      if (Peek().Kind != TokenKind::Symbol) invalid();
      const AnsiString name = Next().Text;
      // Booleans use the same element names as enumerations. A negative ordinal means the name is
      // unknown.
      int value = prop.Enum->ValueOf(name);
      if (value < 0) invalidAs(name);
      requireSetter(prop.SetOrd);
      prop.SetOrd(instance, value);
      return;
    }
    // Each element's ordinal sets one bit, so [a, c] with ordinals 0 and 2 gives 5. Ordinals of 64
    // and above are rejected, and a comma just before "]" is accepted.
    case TTypeKind::Set: {
      Expect('[');
      uint64_t bits = 0;
      while (!PeekChar(']')) {
        if (Peek().Kind != TokenKind::Symbol) invalid();
        const AnsiString name = Next().Text;
        int value = prop.Enum->ValueOf(name);
        if (value < 0 || value >= 64) invalidAs(name);
        bits |= uint64_t{1} << value;
        if (PeekChar(','))
          Next();
        else if (!PeekChar(']'))
          invalid();
      }
      Next();
      // The setter is checked only after the whole value is parsed, so a bad value is reported
      // first.
      requireSetter(prop.SetOrd);
      prop.SetOrd(instance, static_cast<int64_t>(bits));
      return;
    }
    case TTypeKind::Float: {
      // An integer is also accepted here and read as a double.
      if (Peek().Kind != TokenKind::Float && Peek().Kind != TokenKind::Integer) invalid();
      double value = ReadFloat();
      requireSetter(prop.SetFloat);
      prop.SetFloat(instance, value);
      return;
    }
    case TTypeKind::String: {
      if (Peek().Kind != TokenKind::String) invalid();
      requireSetter(prop.SetStr);
      prop.SetStr(instance, Next().Text);
      return;
    }
    case TTypeKind::Class: {
      TObject* sub = prop.GetObj(instance);
      // A class property accepts only a collection in "< ... >" or nil.
      if (PeekChar('<') && sub && sub->Is<TCollection>()) {
        ReadCollection(static_cast<TCollection*>(sub));
      } else if (PeekSymbol("nil")) {
        Next();
        requireSetter(prop.SetObj);
        prop.SetObj(instance, nullptr);
      } else {
        invalid();
      }
      return;
    }
    case TTypeKind::Component: {
      if (Peek().Kind != TokenKind::Symbol) invalid();
      AnsiString name = Next().Text;
      requireSetter(prop.SetObj);
      if (rtl::SameText(name, "nil")) {
        prop.SetObj(instance, nullptr);
        return;
      }
      // An unknown name is deferred as a fixup with its line. A known component is checked against
      // PropClass immediately.
      TComponent* ref = FindReference(name);
      if (!ref) {
        fixups_->push_back(Fixup{instance, &prop, name, line});
        return;
      }
      if (!ref->InheritsFrom(prop.PropClass)) invalidAs(name);
      prop.SetObj(instance, ref);
      return;
    }
    case TTypeKind::Method: {
      if (Peek().Kind != TokenKind::Symbol) invalid();
      AnsiString name = Next().Text;
      requireSetter(prop.SetMeth);
      if (rtl::SameText(name, "nil")) {
        prop.SetMeth(instance, nullptr, nullptr);
        return;
      }
      // The method is looked up on the root's class and bound to the root.
      const TMethodInfo* method = FindMethod(root_->ClassType(), name);
      if (!method) ParseError(rtl::Format("Method %s not found", {name}), line);
      prop.SetMeth(instance, root_, method);
      return;
    }
    case TTypeKind::Unknown:
      break;
  }
  invalid();
}

// Existing items are cleared first. Each "item" adds one entry and reads its properties up to
// "end". BeginUpdate and EndUpdate stay paired even when reading raises.
void TReader::ReadCollection(TCollection* collection) {
  Expect('<');
  collection->BeginUpdate();
  try {
    collection->Clear();
    while (!PeekChar('>')) {
      if (!PeekSymbol("item")) ParseError("'item' expected", Peek().Line);
      Next();
      TCollectionItem* item = collection->Add();
      while (!PeekSymbol("end")) {
        if (Peek().Kind == TokenKind::End) ParseError("'end' expected", Peek().Line);
        ReadProperty(item);
      }
      Next();
    }
    Next();
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
}

// The root matches its own name; any other name is looked up among the root's components.
TComponent* TReader::FindReference(const AnsiString& name) const {
  if (rtl::SameText(name, root_->Name())) return root_;
  return root_->FindComponent(name);
}

void TReader::ResolveFixups() {
  // By index: a setter may destroy an instance whose fixup comes later.
  for (size_t i = 0; i < fixups_->size(); ++i) {
    Fixup f = (*fixups_)[i];
    if (!f.Instance) continue;
    TComponent* ref = FindReference(f.Name);
    // A name still unknown after the whole root is read is an error at the line of the reference.
    if (!ref) ParseError(rtl::Format("Unresolved reference to component %s", {f.Name}), f.Line);
    if (!ref->InheritsFrom(f.Prop->PropClass)) ParseError("Invalid property value", f.Line);
    try {
      f.Prop->SetObj(f.Instance, ref);
    } catch (rtl::Exception& e) {
      e.SetMessage(rtl::Format("%s on line %d", {e.Message(), f.Line}));
      throw;
    }
  }
  fixups_->clear();
}

void TReader::DefineProperty(const AnsiString& name, const std::function<void(TReader&)>& read,
                             const std::function<void(TWriter&)>&, bool) {
  // Acts only for the name ReadProperty is looking for. Clearing definedName_ marks the value as
  // claimed, and the writer arguments are ignored.
  if (definedName_.empty() || !read || !rtl::SameText(name, definedName_)) return;
  definedName_.clear();
  read(*this);
}

void TReader::DefineBinaryProperty(const AnsiString& name, const std::function<void(TStream&)>& read,
                                   const std::function<void(TStream&)>&, bool) {
  if (definedName_.empty() || !read || !rtl::SameText(name, definedName_)) return;
  definedName_.clear();
  // The value must be a {...} token. Its bytes go into a memory stream rewound to 0, so read sees
  // them from the start.
  if (Peek().Kind != TokenKind::Binary) ParseError("Invalid binary value", definedLine_);
  Owned<TMemoryStream> data(TMemoryStream::Create());
  data->WriteString(Next().Text);
  data->SetPosition(0);
  read(*data);
}

// The Read functions below serve DefineProperty callbacks, each consuming one token of the
// expected kind.
int64_t TReader::ReadInt64() {
  if (Peek().Kind != TokenKind::Integer) ParseError("Invalid property value", Peek().Line);
  return Next().Int;
}

int TReader::ReadInteger() {
  int64_t value = ReadInt64();
  // A value outside the int range raises at the line of the token just taken.
  if (value < INT32_MIN || value > INT32_MAX) Error("Invalid property value");
  return static_cast<int>(value);
}

bool TReader::ReadBoolean() {
  if (PeekSymbol("True") || PeekSymbol("False")) return rtl::SameText(Next().Text, "True");
  ParseError("Invalid property value", Peek().Line);
}

double TReader::ReadFloat() {
  if (Peek().Kind == TokenKind::Float) return Next().Float;
  if (Peek().Kind == TokenKind::Integer) return static_cast<double>(Next().Int);
  ParseError("Invalid property value", Peek().Line);
}

AnsiString TReader::ReadString() {
  if (Peek().Kind != TokenKind::String) ParseError("String expected", Peek().Line);
  return Next().Text;
}

AnsiString TReader::ReadIdent() { return ExpectSymbol(); }

void TReader::ReadListBegin() { Expect('('); }
void TReader::ReadListEnd() { Expect(')'); }
// End also counts as the end of a list, so a loop stops and ReadListEnd then reports the missing
// ")".
bool TReader::EndOfList() const { return PeekChar(')') || Peek().Kind == TokenKind::End; }

// --- reading roots ---

void ReadComponentText(TStream& stream, TComponent* root) {
  // The reader is freed on every exit, after ReadRootComponent has finished or abandoned its own
  // session.
  Owned<TReader> reader(TReader::Create(stream));
  reader->ReadRootComponent(root);
}

namespace {
void ReadResourceInto(const TResourceEntry& entry, TComponent* instance, LoadSession& session) {
  Owned<TResourceStream> stream(TResourceStream::Create(AnsiString(entry.Name), AnsiString(entry.Type)));
  Owned<TReader> reader(TReader::Create(*stream));
  reader->ReadRootComponent(instance, &session);
}
}  // namespace

// Reads the RCDATA resource named resName into instance and returns false when there is none.
// Loaded runs through this function's session, only after the read succeeds.
bool ReadComponentRes(const AnsiString& resName, TComponent* instance) {
  const TResourceEntry* entry = FindResourceEntry(resName, "RCDATA");
  if (!entry) return false;
  LoadSession session;
  try {
    ReadResourceInto(*entry, instance, session);
  } catch (...) {
    session.Abandon();
    throw;
  }
  session.Finish();
  return true;
}

// Collects the classes from instance's class up to, but excluding, rootAncestor, or up to the top
// if rootAncestor is not an ancestor. Each class's RCDATA resource of the same name is read
// ancestor first, and all go into one session, so Loaded runs once at the end. The result is true
// only when instance's own class had a resource. For example, if class B derives from A and only A
// has a resource, the result is false.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
  std::vector<TClass> chain;
  for (TClass c = instance->ClassType(); c && c != rootAncestor; c = c->Parent) chain.push_back(c);
  LoadSession session;
  bool own = false;
  try {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const TResourceEntry* entry = FindResourceEntry((*it)->Name, "RCDATA");
      if (!entry) continue;
      ReadResourceInto(*entry, instance, session);
      own = *it == instance->ClassType();
    }
  } catch (...) {
    session.Abandon();
    throw;
  }
  session.Finish();
  return own;
}

}  // namespace vcl
