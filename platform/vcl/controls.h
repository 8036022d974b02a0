// Controls: TControl (position, alignment, visibility, text, font and colour, its
// parent), TWinControl (a control that parents others and aligns them),
// TGraphicControl and TCustomControl (controls that paint on a canvas).
//
// A control's Parent is the windowed control it sits in; ownership is separate (a
// form owns every control of its definition, however deeply parented). A windowed
// control frees the controls it parents when it is freed. A control whose
// ParentFont (ParentColor) is set follows its parent's font (colour) until its own
// is changed. A windowed control's Handle is a window record of the layer made from
// its CreateParams; a display (vcl/display.h) shows the controls of a shown form.
#pragma once
#include <cstdint>
#include <vector>

#include "vcl/canvas.h"
#include "vcl/component.h"
#include "win/windows.h"

namespace vcl {

VCL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
VCL_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
VCL_ENUM(TDragMode, dmManual, dmAutomatic)
VCL_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
VCL_ENUM(TShiftStateElement, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateElement>;
VCL_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)

// A mouse cursor: crDefault, or one of the standard cursors (negative numbers).
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11,
                  crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16,
                  crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20, crHandPoint = -21,
                  crSizeAll = -22;
std::span<const TIdentMapEntry> CursorIdents();

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int X, int Y)>;

// The popup menu a control names; it has no items here.
class TPopupMenu : public TComponent {
  VCL_CLASS(TPopupMenu, TComponent)
};

// What a windowed control's window is made from.
struct TCreateParams {
  AnsiString Caption;
  win::DWORD Style;
  win::DWORD ExStyle;
  int X, Y, Width, Height;
  win::HWND WndParent;
  AnsiString WinClassName;
};

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8;

class TWinControl;

class TControl : public TComponent {
  VCL_CLASS(TControl, TComponent)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;  // leaves its parent

  TWinControl* Parent() const { return parent_; }
  // Moves the control into parent (nil: out of any); EInvalidOperation for the
  // control itself or a control inside it.
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  // The area inside the control's borders, in its own coordinates.
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int value) { SetWidth(width_ - ClientWidth() + value); }
  void SetClientHeight(int value) { SetHeight(height_ - ClientHeight() + value); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every parent up to one without a parent.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  // Puts the control in front of its siblings (last in its parent's list).
  void BringToFront();

  // Caption and Text are one window text; controls publish the name they use.
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& caption) { SetText(caption); }
  AnsiString Text() const { return GetText(); }
  void SetText(const AnsiString& text);

  TFont* Font() const { return font_; }
  void SetFont(TFont* font) { font_->Assign(font); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& hint) { hint_ = hint; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value) { showHint_ = value; }

  // A shown form shows its own cursor at once, where the screen's is crDefault.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  TCursor DragCursor;
  TDragMode DragMode;
  int HelpContext;
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value) { parentShowHint_ = value; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  // Fires OnClick (through the application's dispatcher when there is one).
  virtual void Click();
  // What the user's click on the control does (a check box toggles): Click.
  virtual void Press() { Click(); }
  void DblClick();
  TNotifyEvent OnClick, OnDblClick;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TEndDragEvent OnEndDrag;

  bool HasParent() const override { return true; }
  void Notification(TComponent* component, TOperation operation) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;  // a windowed one becomes Parent
  void Loaded() override;

protected:
  virtual AnsiString GetText() const { return text_; }
  virtual void SetTextValue(const AnsiString& text) { text_ = text; }
  virtual void TextChanged() {}
  virtual void FontChanged() {}
  virtual void VisibleChanged() {}
  virtual void ColorChanged() {}
  virtual void BoundsChanged() {}
  virtual void EnabledChanged() {}
  friend class TWinControl;
  void ParentFontChanged();
  void ParentColorChanged();
  void RequestAlign();
  // Calls handler through the application's dispatcher, or directly without one.
  void Dispatch(const std::function<void()>& handler);

private:
  void OwnFontChanged();
  static bool FontStored(const TObject* obj);
  static bool ColorStored(const TObject* obj);

  TWinControl* parent_;
  int left_, top_, width_, height_;
  TAlign align_;
  bool visible_;
  bool enabled_;
  AnsiString text_;
  TFont* font_;
  bool parentFont_;
  bool followingParent_;  // taking the parent's font or colour: not a change of its own
  TColor color_;
  bool parentColor_;
  AnsiString hint_;
  bool showHint_;
  bool parentShowHint_;
  TPopupMenu* popupMenu_;
  TCursor cursor_;
};

class TWinControl : public TControl {
  VCL_CLASS(TWinControl, TControl)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;  // frees the controls it parents, last first

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;  // EListError outside the range
  bool ContainsControl(const TControl* control) const;  // itself or inside it
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  // Places the aligned children (top, bottom, left and right ones from the edges
  // inwards, each kind in order of position, then the client-aligned one in what
  // is left) inside ClientRect less BorderWidth. Not while loading or disabled.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int value) { tabOrder_ = value; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value) { tabStop_ = value; }

  // The control's window, made from CreateParams (and its parent's window first)
  // when it has none; it mirrors the control's bounds, text, visibility and
  // enabled state. Its procedure clicks the control on BM_CLICK, takes WM_SETTEXT
  // as the control's text and closes a form on WM_CLOSE.
  win::HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  // Destroys the windows of the control and of the controls inside it.
  void DestroyHandle();
  // The control whose window handle is, or nil.
  static TWinControl* FindControl(win::HWND handle);

  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  void Loaded() override;
  void SetParent(TWinControl* parent) override;  // a window follows on demand

  // A key pressed while the control has the focus (a virtual-key code), before the
  // control's own handling: a handler that sets Key to 0 takes it.
  TKeyEvent OnKeyDown;

protected:
  virtual void CreateParams(TCreateParams& params);
  void FontChanged() override;
  void ColorChanged() override;
  void BoundsChanged() override;
  void TextChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  virtual TRect AlignRect() const;

private:
  friend class TControl;
  void AlignControls();
  static win::LRESULT WindowProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

  win::HWND handle_;

  std::vector<TControl*> controls_;
  int alignDisabled_;
  bool aligning_;
  int borderWidth_;
  int tabOrder_;
  bool tabStop_;
};

// Controls that paint on a canvas of their own: Paint is called with the canvas
// set up from the control's font. With a display Invalidate asks the display to
// repaint the control; without one there is no later repaint to ask for, so it
// repaints at once, except while the control is loading or being destroyed.
class TGraphicControl : public TControl {
  VCL_CLASS(TGraphicControl, TControl)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TCanvas* Canvas() const { return canvas_; }
  void Repaint();  // Paint on the canvas, its font taken from the control
  void Invalidate();

protected:
  virtual void Paint() {}

private:
  TCanvas* canvas_;
};

class TCustomControl : public TWinControl {
  VCL_CLASS(TCustomControl, TWinControl)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TCanvas* Canvas() const { return canvas_; }
  void Repaint();
  void Invalidate();

protected:
  virtual void Paint() {}

private:
  TCanvas* canvas_;
};

}  // namespace vcl
