// Component classes the class-library tests stream and free.
#pragma once
#include <string>
#include <vector>

#include "vcl/collection.h"
#include "vcl/component.h"
#include "vcl/graphics.h"
#include "vcl/string_list.h"

namespace fixtures {

using vcl::AnsiString;

// What the fixture classes did, in order.
extern std::vector<std::string> trace;

// Three values; TShapes is a set over them, used by the Shapes property.
VCL_ENUM(TShape, shCircle, shSquare, shTriangle)
using TShapes = vcl::TSet<TShape>;

class TWidget;

class TWidgetItem : public vcl::TCollectionItem {
  VCL_CLASS(TWidgetItem, vcl::TCollectionItem)
public:
  void SetTarget(vcl::TComponent* target);
  AnsiString Caption;
  // Set through SetTarget when read from a stream; TWidget::Notification clears it when its target
  // is removed.
  vcl::TComponent* Target;
};

class TWidget : public vcl::TComponent {
  VCL_CLASS(TWidget, vcl::TComponent)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void Loaded() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void DefineProperties(vcl::TFiler& filer) override;
  // True only after SetParentComponent has been given another TWidget.
  bool HasParent() const override { return parent_ != nullptr; }
  vcl::TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(vcl::TComponent* parent) override;
  void GetChildren(const std::function<void(vcl::TComponent*)>& proc, vcl::TComponent* root) override;

  void SetPartner(TWidget* partner);
  TWidget* Partner() const { return partner_; }
  // Frees the component it is given while the stream is read.
  void SetDisposed(vcl::TComponent* victim);
  // Always nullptr, so Disposed never holds a component to write.
  vcl::TComponent* Disposed() const { return nullptr; }
  vcl::TFont* Font() const { return font_; }
  vcl::TStrings* Lines() const { return lines_; }
  vcl::TCollection* Items() const { return items_; }

  int Count;
  bool Enabled;
  TShape Shape;
  TShapes Shapes;
  vcl::TColor Color;
  double Ratio;
  AnsiString Caption;
  bool ParentFont;
  // Written only when 0 or more; Construct sets -1.
  int UniqueID;
  // Streamed as binary data when not empty.
  AnsiString Blob;
  vcl::TComponent* Victim;  // freed by Loaded
  vcl::TNotifyEvent OnPing;

private:
  // Takes the object as a TObject so it can serve as the Font property's stored test.
  static bool FontStored(const vcl::TObject* obj);
  // Cleared by Notification when the partner is removed.
  TWidget* partner_;
  vcl::TComponent* parent_;
  // The font, list and collection are made in Construct and freed in Destroy.
  vcl::TFont* font_;
  vcl::TStringList* lines_;
  vcl::TCollection* items_;
};

class TTestRoot : public vcl::TComponent {
  VCL_CLASS(TTestRoot, vcl::TComponent)
  VCL_PUBLISHED_METHODS(TTestRoot)
public:
  void Loaded() override;
  void WidgetPing(vcl::TObject* sender);
  void Mismatched(int value);
  TWidget* First;  // a published field
};

// Roots whose Construct reads their class resources (TBASEROOT, TDERIVEDROOT).
class TBaseRoot : public TTestRoot {
  VCL_CLASS(TBaseRoot, TTestRoot)
public:
  // Throws EResNotFound when InitInheritedComponent finds no resource for the class.
  void Construct(vcl::TComponent* owner) override;
};

class TDerivedRoot : public TBaseRoot {
  VCL_CLASS(TDerivedRoot, TBaseRoot)
};

void RegisterFixtureClasses();

}  // namespace fixtures
