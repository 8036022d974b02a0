// TInstallContainer: the base of every object of an installation definition. It
// keeps an ordered list of helpers (the install objects it contains, ranked by the
// registered type of their class), walks them (Process and Install), hands event
// codes down to them (Broadcast) and takes information codes up from them
// (DoInformationEventControl), and has a destination directory relative to a path
// specifier. Each concrete class publishes the subset of properties it uses.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/types_InstallEvents.h"
#include "translator/exceptions_Translator.h"
#include "vcl/component.h"
#include "vcl/forms.h"
#include "vcl/small_map.h"

namespace engine {

class TCustomPathSpecifier;
class TFileContainer;

TRANSLATOR_DECLARE_IEXCEPTION(IEInstallContainer, translator::IException);

// The uninstall record of the product, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kUninstallKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class TInstallContainer : public vcl::TComponent {
  VCL_CLASS(TInstallContainer, vcl::TComponent)
public:
  // Makes sure a form owner holds the standard path specifiers, joins AllContainers.
  void Construct(vcl::TComponent* owner) override;
  // Every container whose ContainerDestroying acts on this one is told first, in the
  // reverse of their creation; then it leaves AllContainers.
  void Destroy() override;
  // A constructor's default DestDirType does not survive a definition without one.
  void Loaded() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

  virtual int FileContainerCount();
  virtual TFileContainer* FileContainers(int index);
  virtual void SetDestDir(const AnsiString& value);
  // Validates the specifier for this object outside loading (IEPathSpecifier).
  virtual void SetDestDirType(TCustomPathSpecifier* value);
  // Told of the destruction of every container it watches: drops it from the helper
  // list.
  virtual void ContainerDestroying(TInstallContainer* dying);
  virtual void ShowStatusMessage(const AnsiString& text);  // evStatusPush
  virtual void DoInformationEventControl(TInstallContainer* sender, int code, vcl::TObject* po);
  virtual void HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po);
  // False for a class whose HandleEvent does nothing, so that a broadcast passes it by.
  virtual bool HearsBroadcasts() { return true; }
  // The specifier's path followed by DestDir, without a trailing backslash.
  virtual AnsiString GetFullDestDir();
  virtual int RegisteredType();  // raises: every concrete class gives its own
  // Inserts in front of the first helper of the same or a higher registered type.
  virtual void AddHelper(TInstallContainer* helper);
  // Events, the include and install-type tests, Install, the uninstall record.
  // EAbort ends it quietly.
  virtual void Process();
  virtual void Install();  // processes the helpers walked by their container
  virtual bool IsSelected();
  virtual void AfterReboot();
  virtual void Retranslate();
  virtual void RemoveHelper(vcl::TObject* helper);
  virtual void WriteUninstallInfo(const AnsiString& recordKey);

  int HelperCount() const { return static_cast<int>(helpers_.size()); }
  TInstallContainer* Helpers(int index) const;
  // The index-th helper of class componentType or a descendant.
  TInstallContainer* Comp(int index, vcl::TClass componentType) const;
  int CompCount(vcl::TClass componentType) const;
  // Calls fn with each helper of class T or a descendant, in order, in one pass over
  // the helpers as they stand while fn runs (fn may add or remove helpers).
  template <class T, class Fn>
  void ForEachHelperOf(Fn fn) const {
    for (size_t i = 0; i < helpers_.size(); ++i)
      if (helpers_[i]->InheritsFrom(T::StaticClass())) fn(static_cast<T*>(helpers_[i]));
  }
  void FreeHelpersOfClass(vcl::TClass componentType);
  // Calls HandleEvent of each direct helper of registered type rtFile or more.
  void Broadcast(TInstallContainer* sender, int code, vcl::TObject* po);
  void HideStatusMessage();  // evStatusPop
  // Sets the install type on the helpers' subtrees, then on this object.
  void SetInstallType(TInstallType value);

  const AnsiString& DestDir() const { return destDir_; }
  TCustomPathSpecifier* DestDirType() const { return destDirType_; }
  TInstallTypeSet InstallTypes() const { return installTypes_; }
  void SetInstallTypes(TInstallTypeSet value);  // the empty set is stored as [itFull]

  bool ProcessedByContainer;  // the container's Install processes this object
  bool Include;
  bool Processed;             // never reset
  TInstallType CurrentInstallType;
  bool Uninstall;             // writes its part of the uninstall record
  TInstallContainerNotifyEvent OnAfterProcess;
  TInstallContainerNotifyEvent OnBeforeProcess;
  int Order;  // stored only
  bool DestDirTypeAssigned;
  bool DefaultDestDirTypePending;

protected:
  // Stores the reference and asks to hear of the specifier's destruction.
  void StoreDestDirType(TCustomPathSpecifier* value);
  // A reference to target that ContainerDestroying acts on when target is destroyed:
  // Watch when it is set, Unwatch when it is dropped (once for each reference held).
  void Watch(TInstallContainer* target);
  void Unwatch(TInstallContainer* target);
  AnsiString destDir_;

private:
  // The helpers in their order, kept back to front: a helper joining or leaving moves
  // only those before it, and a new helper goes in front of those of its rank (the
  // files of a directory come and go at the front).
  class HelperList {
  public:
    size_t size() const { return reversed_.size(); }
    bool empty() const { return reversed_.empty(); }
    TInstallContainer* operator[](size_t index) const { return reversed_[reversed_.size() - 1 - index]; }
    void insert(size_t index, TInstallContainer* helper) {
      reversed_.insert(reversed_.end() - static_cast<std::ptrdiff_t>(index), helper);
    }
    void erase(size_t index) { reversed_.erase(reversed_.end() - 1 - static_cast<std::ptrdiff_t>(index)); }
    void clear() { reversed_.clear(); }
    auto begin() const { return reversed_.rbegin(); }
    auto end() const { return reversed_.rend(); }

  private:
    std::vector<TInstallContainer*> reversed_;
  };

  void HelpersChanged() { ++helpersVersion_; }
  void TellWatchers();
  void ForgetWatches();
  HelperList helpers_;
  uint64_t helpersVersion_;   // moves with every change of helpers_
  // The indexes of the helpers a broadcast reaches, and helpersVersion_ + 1 of the
  // list they were taken from (0: never taken).
  std::vector<size_t> hearers_;
  uint64_t hearersOf_;
  TCustomPathSpecifier* destDirType_;
  TInstallTypeSet installTypes_;
  uint64_t creation_;  // the place in AllContainers' order of creation; 0 when never listed
  // The containers watching this one and those it watches, with the references counted.
  vcl::SmallMap<TInstallContainer*, int> watchers_;
  vcl::SmallMap<TInstallContainer*, int> watched_;
};

// The toolkit's translatable form: its translation settings, set by code (a dialog
// component hands its own over), and Translate, which applies the target language's
// font and texts. Prepare refreshes a page's controls when it becomes current.
class TBaseTamberlyForm : public vcl::TForm {
  VCL_CLASS(TBaseTamberlyForm, vcl::TForm)
public:
  // The stored layout and OnCreate first; then the start values.
  void Construct(vcl::TComponent* owner) override;

  virtual void Retranslate() { Translate(); }
  virtual void Prepare() {}
  virtual void Translate();

  bool AutoSetFont;
  bool AutoTranslate;
  TInstallContainer* Container;  // the install object a page edits
  translator::TVornLanguage CurrentLanguage;
  bool OverrideMainTranslator;
  translator::TVornLanguage TranslateIntoLanguage;
};

// Applies the target language's font to form (autoSetFont) and translates its texts
// from current (autoTranslate), into intoLanguage when overrideMain is set, else into
// the global translator's target. Returns the language the texts are in afterwards.
translator::TVornLanguage TranslateFormWith(vcl::TControl* form, bool autoSetFont, bool autoTranslate,
                                            bool overrideMain, translator::TVornLanguage intoLanguage,
                                            translator::TVornLanguage current);

// Every install type: the value a definition leaves out.
inline constexpr TInstallTypeSet kAllInstallTypes{itFull, itDefault, itCompact, itCustom};

// The install driver's DistributeType; dtTraditionalNet without a driver.
TDistributeType GetDistributeType();
// The component is being edited by a designer.
bool IsDesigning(const vcl::TComponent* component);
// The install run or the after-reboot run is active.
bool IsInstalling();

}  // namespace engine
