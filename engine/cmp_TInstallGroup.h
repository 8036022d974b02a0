// Groups: file containers that group other file containers under the install
// driver, with the presentation options a page choosing groups would use.
#pragma once
#include "engine/cmp_TFileContainer.h"
#include "vcl/picture.h"
#include "vcl/string_list.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IEInstallGroup, translator::IException);

class TInstallGroupDialogOptions : public vcl::TPersistent {
  VCL_CLASS(TInstallGroupDialogOptions, vcl::TPersistent)
public:
  void Construct() override;
  void Destroy() override;
  void Assign(vcl::TPersistent* source) override;  // the six options of another one

  vcl::TStrings* Description() const { return description_; }
  void SetDescription(vcl::TStrings* value);  // copies the lines
  vcl::TIcon* SmallIcon() const { return smallIcon_; }
  void SetSmallIcon(vcl::TIcon* value);  // copies the image

  bool AllowChangeDir;
  bool AllowExcludeInclude;
  bool DisplayDirectory;
  bool ShowRegardlessOfInclude;

private:
  vcl::TStrings* description_;
  vcl::TIcon* smallIcon_;
};

class TCustomInstallGroup : public TFileContainer {
  VCL_CLASS(TCustomInstallGroup, TFileContainer)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  int RegisteredType() override { return rtGroup; }
  // Only the install driver or another group may hold a group; nil stands for the
  // driver when there is one.
  void SetContainer(TInstallContainer* value) override;

  TInstallGroupDialogOptions* DialogOptions() const { return dialogOptions_; }
  void SetDialogOptions(TInstallGroupDialogOptions* value);  // copies the options

private:
  TInstallGroupDialogOptions* dialogOptions_;
};

class TInstallGroup : public TCustomInstallGroup {
  VCL_CLASS(TInstallGroup, TCustomInstallGroup)
};

}  // namespace engine
