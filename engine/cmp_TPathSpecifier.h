// Path specifiers: components that stand for a root directory. A directory setting
// is a specifier and a path relative to it; the specifier computes its directory for
// the component that asks, when it asks. Besides the event-driven TPathSpecifier
// there is the standard set of fourteen (Tps... classes, components named ps...),
// which every form holding install objects gets once (EnsureStandardSpecifiers).
#pragma once
#include "translator/exceptions_Translator.h"
#include "vcl/component.h"
#include "vcl/list.h"

namespace engine {

using rtl::AnsiString;

TRANSLATOR_DECLARE_IEXCEPTION(IEPathSpecifier, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEPathSpecifierList, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEPathSpecifierClassList, translator::IException);

using TGetPathEvent = vcl::TEvent<void(vcl::TComponent* Component, AnsiString& Path)>;

class TCustomPathSpecifier : public vcl::TComponent {
  VCL_CLASS(TCustomPathSpecifier, vcl::TComponent)
public:
  void Construct(vcl::TComponent* owner) override;  // joins AllPathSpecifiers
  void Destroy() override;                          // leaves it first

  // Raises IEPathSpecifier when the specifier cannot serve component.
  virtual void Validate(vcl::TComponent* component);
  virtual AnsiString GetDescription();
  virtual AnsiString GetDescriptionFor(vcl::TComponent* component);
  // A directory without a trailing backslash (the archive specifiers give a file).
  virtual AnsiString GetPath(vcl::TComponent* component);
  virtual AnsiString GetShortName();
  virtual AnsiString GetShortNameFor(vcl::TComponent* component);

  TGetPathEvent OnGetPath;
  AnsiString SpecifierName;  // the component name of a standard specifier
};

// The specifier whose path comes from its OnGetPath handler.
class TPathSpecifier : public TCustomPathSpecifier {
  VCL_CLASS(TPathSpecifier, TCustomPathSpecifier)
public:
  void Construct(vcl::TComponent* owner) override;
  AnsiString GetDescription() override;

  // Template with "%P" (or "%p") replaced by path and "%%" by "%"; a "%" before
  // any other character leaves that character, a "%" at the end disappears.
  static AnsiString ExpandTemplate(const AnsiString& templ, const AnsiString& path);

  AnsiString Description;
};

// A member of the standard set; joins StandardPathSpecifiers as well.
class TStandardPathSpecifier : public TCustomPathSpecifier {
  VCL_CLASS(TStandardPathSpecifier, TCustomPathSpecifier)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
};

#define ENGINE_STANDARD_SPECIFIER(Name, Body)                \
  class Name : public TStandardPathSpecifier {               \
    VCL_CLASS(Name, TStandardPathSpecifier)                  \
  public:                                                    \
    void Construct(vcl::TComponent* owner) override;         \
    AnsiString GetDescription() override;                    \
    AnsiString GetShortName() override;                      \
    AnsiString GetPath(vcl::TComponent* component) override; \
    Body                                                     \
  };

#define ENGINE_VALIDATES void Validate(vcl::TComponent* component) override;

ENGINE_STANDARD_SPECIFIER(TpsBDEDLL, )
ENGINE_STANDARD_SPECIFIER(TpsCommonFiles, )
ENGINE_STANDARD_SPECIFIER(TpsContainerArchiveFile, ENGINE_VALIDATES)
ENGINE_STANDARD_SPECIFIER(TpsContainerDestDir, ENGINE_VALIDATES
                          AnsiString GetDescriptionFor(vcl::TComponent* component) override;
                          AnsiString GetShortNameFor(vcl::TComponent* component) override;)
ENGINE_STANDARD_SPECIFIER(TpsDesktopMenu, )
ENGINE_STANDARD_SPECIFIER(TpsInstallSource, ENGINE_VALIDATES)
ENGINE_STANDARD_SPECIFIER(TpsMainInstall, ENGINE_VALIDATES)
ENGINE_STANDARD_SPECIFIER(TpsProgramFiles, )
ENGINE_STANDARD_SPECIFIER(TpsProgramMenu, )
ENGINE_STANDARD_SPECIFIER(TpsStartMenu, )
ENGINE_STANDARD_SPECIFIER(TpsStartupMenu, )
ENGINE_STANDARD_SPECIFIER(TpsSystem, )
// The main archive: the self-extracting setup file under -e, else files.1 in the
// directory of the last disk inserted or in the install source.
ENGINE_STANDARD_SPECIFIER(TpsMainArchiveFile, ENGINE_VALIDATES AnsiString DiskDir;)
ENGINE_STANDARD_SPECIFIER(TpsWindow, )

#undef ENGINE_VALIDATES
#undef ENGINE_STANDARD_SPECIFIER

// Specifiers by reference; never frees them, refuses nil.
class TPathSpecifierList : public vcl::TList {
  VCL_CLASS(TPathSpecifierList, vcl::TList)
public:
  int Add(void* item) override;
  TCustomPathSpecifier* Get(int index) const { return static_cast<TCustomPathSpecifier*>(TList::Get(index)); }
  // The first item of that class or a descendant; IEPathSpecifier without one.
  virtual TCustomPathSpecifier* FindByClass(vcl::TClass specifierClass) const;
};

class TStandardPathSpecList : public TPathSpecifierList {
  VCL_CLASS(TStandardPathSpecList, TPathSpecifierList)
};

// Specifier classes; refuses nil.
class TPathSpecifierClassList : public vcl::TList {
  VCL_CLASS(TPathSpecifierClassList, vcl::TList)
public:
  int Add(void* item) override;
  vcl::TClass Get(int index) const { return static_cast<vcl::TClass>(TList::Get(index)); }
};

extern TPathSpecifierList* AllPathSpecifiers;          // every live specifier
extern TStandardPathSpecList* StandardPathSpecifiers;  // every live standard specifier
extern TPathSpecifierClassList* StandardSpecifierClasses;

// The standard specifier of that class (IEPathSpecifier without one).
template <class T> T* StandardSpecifier() {
  return static_cast<T*>(StandardPathSpecifiers->FindByClass(T::StaticClass()));
}

// Creates a specifier of the class owned by owner and named by its SpecifierName;
// with unique, only when no live specifier of that class exists.
void EnsureSpecifier(vcl::TComponent* owner, vcl::TClass specifierClass, bool unique);
// EnsureSpecifier for each standard class; nothing for a nil owner.
void EnsureStandardSpecifiers(vcl::TComponent* owner, bool unique);

void StartPathSpecifiers();  // the three lists, the standard classes registered
void StopPathSpecifiers();   // frees the lists; later specifiers find none

}  // namespace engine
