/*
 * Implements the fixture components that the streaming tests read and write. They declare
 * published properties with defaults and stored tests, and their setters and overrides append to
 * the shared trace so tests can check what happened and in what order. TWidget owns a font, a
 * string list and a collection of items, and keeps pointers to a partner, a parent, a victim and
 * each item's target; Notification clears any of these when that component is removed. TBaseRoot
 * and TDerivedRoot fill themselves from their class resource inside Construct, and
 * RegisterFixtureClasses hands all five classes to RegisterClasses.
 */
#include "tests/vcl/fixtures.h"

#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/writer.h"

namespace fixtures {

using namespace vcl;

// Appended to by the setters, Loaded and Destroy; nothing here clears it.
std::vector<std::string> trace;

// Target is written through SetTarget, so each assignment made while reading is traced.
VCL_CLASS_IMPLEMENT(TWidgetItem, Property<&TWidgetItem::Caption>("Caption"),
                    Property<&TWidgetItem::Target, &TWidgetItem::SetTarget>("Target"));

void TWidgetItem::SetTarget(TComponent* target) {
  trace.push_back("item " + Caption + ".Target=" + (target ? target->Name() : "nil"));
  Target = target;
}

// The Default values match what Construct assigns, so a new widget differs from them only where a
// test changes it; Font is stored only when FontStored says so.
VCL_CLASS_IMPLEMENT(TWidget, Property<&TWidget::Count>("Count").Default(0),
                    Property<&TWidget::Enabled>("Enabled").Default(true),
                    Property<&TWidget::Shape>("Shape").Default(shCircle),
                    Property<&TWidget::Shapes>("Shapes").Default(TShapes{}),
                    Property<&TWidget::Color>("Color").Default(clBtnFace),
                    Property<&TWidget::Ratio>("Ratio"), Property<&TWidget::Caption>("Caption"),
                    Property<&TWidget::Font>("Font").Stored(&TWidget::FontStored),
                    Property<&TWidget::ParentFont>("ParentFont").Default(true),
                    Property<&TWidget::Lines>("Lines"),
                    Property<&TWidget::Partner, &TWidget::SetPartner>("Partner"),
                    Property<&TWidget::Victim>("Victim"),
                    Property<&TWidget::Disposed, &TWidget::SetDisposed>("Disposed"),
                    Property<&TWidget::Items>("Items"),
                    Property<&TWidget::OnPing>("OnPing"));

void TWidget::Construct(TComponent* owner) {
  TComponent::Construct(owner);
  Enabled = true;
  Color = clBtnFace;
  ParentFont = true;
  // -1 keeps UniqueID out of the stream, since DefineProperties writes it only when it is 0 or
  // more.
  UniqueID = -1;
  font_ = TFont::Create();
  // Any change to the font clears ParentFont, which makes FontStored return true so the font gets
  // written.
  font_->OnChange = [this](TObject*) { ParentFont = false; };
  lines_ = TStringList::Create();
  items_ = TCollection::Create(TWidgetItem::StaticClass());
}

void TWidget::Destroy() {
  // The trace comes first; the owned objects are freed before the base Destroy runs.
  trace.push_back("destroy " + Name());
  FreeAndNil(items_);
  FreeAndNil(lines_);
  FreeAndNil(font_);
  TComponent::Destroy();
}

bool TWidget::FontStored(const TObject* obj) { return !static_cast<const TWidget*>(obj)->ParentFont; }

void TWidget::Loaded() {
  // Records whether csLoading is still set when Loaded is called.
  trace.push_back("loaded " + Name() + (ComponentState().Contains(csLoading) ? " (loading)" : ""));
  TComponent::Loaded();
  // Victim is freed only after the base Loaded has run, and is left null.
  FreeAndNil(Victim);
}

void TWidget::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == partner_) partner_ = nullptr;
  if (component == Victim) Victim = nullptr;
  if (component == parent_) parent_ = nullptr;
  // The null check covers a notification that arrives after Destroy has freed items_; targets are
  // cleared directly, not through SetTarget, so this adds nothing to the trace.
  for (int i = 0; items_ && i < items_->Count(); ++i) {
    auto* item = static_cast<TWidgetItem*>(items_->Items(i));
    if (item->Target == component) item->Target = nullptr;
  }
}

void TWidget::SetPartner(TWidget* partner) {
  trace.push_back(Name() + ".Partner=" + (partner ? partner->Name() : "nil"));
  partner_ = partner;
  // Asks to be told when the partner goes, so Notification can clear partner_.
  if (partner) partner->FreeNotification(this);
}

// Whatever is read into Disposed is freed at once; the getter always returns nullptr.
void TWidget::SetDisposed(TComponent* victim) { vcl::Free(victim); }

void TWidget::SetParentComponent(TComponent* parent) {
  // A parent that is not a TWidget is dropped, which leaves HasParent false.
  parent_ = parent && parent->Is<TWidget>() ? parent : nullptr;
}

// Walks all components of root and passes on those whose parent is this widget.
void TWidget::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (root->Components(i)->GetParentComponent() == this) proc(root->Components(i));
}

void TWidget::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineProperty(
      "UniqueID", [this](TReader& r) { UniqueID = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(UniqueID); }, UniqueID >= 0);
  filer.DefineBinaryProperty(
      "Blob", [this](TStream& s) { Blob = s.ReadRemaining(); },
      [this](TStream& s) { s.WriteString(Blob); }, !Blob.empty());
}

// Mismatched takes an int, not a sender, so it does not fit a notify event's signature.
VCL_METHODS_IMPLEMENT(TTestRoot, Method<&TTestRoot::WidgetPing>("WidgetPing"),
                      Method<&TTestRoot::Mismatched>("Mismatched"));
VCL_CLASS_IMPLEMENT(TTestRoot, Field<&TTestRoot::First>("First"));

void TTestRoot::Loaded() {
  trace.push_back("loaded " + Name() + (ComponentState().Contains(csLoading) ? " (loading)" : ""));
  TComponent::Loaded();
}

void TTestRoot::WidgetPing(TObject* sender) {
  trace.push_back("ping from " + static_cast<TComponent*>(sender)->Name());
}

void TTestRoot::Mismatched(int) {}

VCL_CLASS_IMPLEMENT(TBaseRoot);
VCL_CLASS_IMPLEMENT(TDerivedRoot);

void TBaseRoot::Construct(TComponent* owner) {
  TTestRoot::Construct(owner);
  // TDerivedRoot inherits this Construct, so the message names whichever class was made.
  if (!InitInheritedComponent(this, TTestRoot::StaticClass()))
    throw EResNotFound(std::string("Resource ") + ClassName() + " not found");
}

void RegisterFixtureClasses() {
  RegisterClasses({TWidget::StaticClass(), TWidgetItem::StaticClass(), TTestRoot::StaticClass(),
                   TBaseRoot::StaticClass(), TDerivedRoot::StaticClass()});
}

}  // namespace fixtures
