// TpsFileContainer: the companion path specifier of a file container, standing for
// the container's full destination directory wherever the user moves it. The
// container makes one when it is constructed; one read from a definition takes over
// from it at Loaded, after winning the name the automatic one had.
#pragma once
#include "engine/cmp_TPathSpecifier.h"

namespace engine {

class TFileContainer;

class TpsFileContainer : public TCustomPathSpecifier {
  VCL_CLASS(TpsFileContainer, TCustomPathSpecifier)
public:
  void Construct(vcl::TComponent* owner) override;
  // The companion the container itself makes.
  void Construct(vcl::TComponent* owner, TFileContainer* fileContainer);
  // Replaces the container's automatic companion by this one.
  void Loaded() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  // A clash with another component of the owner renames that one "nameClash<n>" and
  // takes the name; any other refusal keeps the old name quietly.
  void SetName(const AnsiString& newName) override;

  // Refuses file containers, groups and install files (IEPathSpecifier).
  void Validate(vcl::TComponent* component) override;
  AnsiString GetDescription() override;
  AnsiString GetPath(vcl::TComponent* component) override;  // the container's full destination
  AnsiString GetShortName() override;

  TFileContainer* FileContainer() const { return fileContainer_; }
  void SetFileContainer(TFileContainer* value);

  bool NamingByContainer;

private:
  TFileContainer* fileContainer_;
};

}  // namespace engine
