// The reader of the text form of component streams:
//
//   object Root: TRootClass          (or "inherited Name: TClass" for an existing one)
//     Prop = value                   integers, floats, 'strings'#13, identifiers
//     Sub.Prop = value               a property of a persistent sub-object
//     Options = [a, b]               sets
//     Lines.Strings = ('a' 'b')      lists
//     Data = {0A0B}                  binary data of a defined property
//     Items = <item ... end>         collections
//     object Child: TChildClass ... end
//   end
//
// Each component is created with the root as owner and the enclosing component as
// parent component, named through SetName, and given its properties. A component
// reference is resolved at once when the named component exists, otherwise after
// the whole stream (unless the object holding it is destroyed first). Then Loaded runs on the root and every component the reader
// created, in creation order, skipping any freed meanwhile; csLoading stays set on
// each until its Loaded. Errors raise EReadError naming the line.
#pragma once
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vcl/component.h"

namespace vcl {

class TStream;
class TCollection;
struct TextToken;
class TextTokens;
class LoadSession;

namespace detail {
void ForgetReferenceFixups(TPersistent* instance);
}

class TReader : public TFiler {
  VCL_CLASS(TReader, TFiler)
public:
  using TFiler::Construct;
  // Reads the text from the stream's position to its end.
  virtual void Construct(TStream& stream);
  void Destroy() override;

  // Reads the stream's object into root and runs the Loaded pass; with a shared
  // session the Loaded pass is left to its owner (reading an inherited form).
  void ReadRootComponent(TComponent* root, LoadSession* session = nullptr);

  // Values, for the readers of defined properties.
  int ReadInteger();
  int64_t ReadInt64();
  bool ReadBoolean();
  double ReadFloat();
  AnsiString ReadString();
  AnsiString ReadIdent();
  void ReadListBegin();  // "("
  void ReadListEnd();    // ")"
  bool EndOfList() const;

  TComponent* Root() const { return root_; }
  TComponent* Parent() const { return parent_; }
  int Line() const;

  void DefineProperty(const AnsiString& name, const std::function<void(TReader&)>& read,
                      const std::function<void(TWriter&)>& write, bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, const std::function<void(TStream&)>& read,
                            const std::function<void(TStream&)>& write, bool hasData) override;

  [[noreturn]] void Error(const AnsiString& message) const;  // "<message> on line <n>"

private:
  struct Fixup;
  friend void detail::ForgetReferenceFixups(TPersistent* instance);
  const TextToken& Peek() const;
  TextToken Next();
  bool PeekSymbol(const char* word) const;
  bool PeekChar(char c) const;
  void Expect(char c);
  AnsiString ExpectSymbol();

  void ReadObjectBody(TComponent* instance);
  void ReadChild(TComponent* parent);
  void ReadProperty(TPersistent* instance);
  void ReadPropValue(TPersistent* instance, const TPropInfo& prop);
  void ReadCollection(TCollection* collection);
  TComponent* FindReference(const AnsiString& name) const;
  void ResolveFixups();

  TextTokens* tokens_;
  TComponent* root_;
  TComponent* parent_;
  LoadSession* session_;
  std::vector<Fixup>* fixups_;  // a fixup of a destroyed instance has a null Instance
  TReader* nextReader_;  // the reader created before this one and still alive
  AnsiString definedName_;  // the property DefineProperty is asked for; empty once read
  int definedLine_;
};

// The components created while one root (and its ancestors' resources) is read; on
// Finish their Loaded runs in creation order, skipping those freed meanwhile.
class LoadSession {
public:
  LoadSession();
  ~LoadSession();
  LoadSession(const LoadSession&) = delete;
  LoadSession& operator=(const LoadSession&) = delete;
  void Add(TComponent* component);
  void Finish();  // the Loaded pass
  void Abandon();  // after a failed read: clears csLoading/csReading without Loaded

  void Forget(TComponent* component);
  static void ForgetEverywhere(TComponent* component);  // every session in progress

private:
  std::vector<TComponent*> loaded_;  // nullptr where one was freed or has had its Loaded
  std::unordered_map<TComponent*, size_t> places_;  // each one waiting for Loaded: its place in loaded_
  LoadSession* next_;  // the session started before this one
};

// Reads the text form in stream into root (ReadRootComponent with its own session).
void ReadComponentText(TStream& stream, TComponent* root);
// Reads the named resource into instance; false when there is no such resource.
bool ReadComponentRes(const AnsiString& resName, TComponent* instance);
// A form's Construct: reads the resources of instance's class and of its ancestors
// below rootAncestor, the most distant first, with one Loaded pass at the end. Returns
// whether instance's own class had a resource.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

}  // namespace vcl
