// The platform-free parts of the window toolkit: event plumbing, form ownership, controls and
// their stored places, the error box text.
#include "platform/forms.h"

#include <algorithm>
#include <cmath>

namespace skarvel {

std::string TApplication::ErrorBoxText(const std::string& message) {
  // Windows' rule: a message already ending in "." or any character sorting before it (such as a
  // blank or "!") is left alone; anything sorting after it gets a full stop.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void TApplication::RunOnCreate(TForm& form) {
  if (!form.OnCreate) return;
  try {
    form.OnCreate(&form);
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::RunOnDestroy(TForm& form) {
  if (!form.OnDestroy) return;
  try {
    form.OnDestroy(&form);
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::DestroyForms() {
  while (!Forms.empty()) {
    RunOnDestroy(*Forms.back());
    Forms.pop_back();
  }
}

TControl::TControl(TForm& owner, std::string name)
    : TComponent(std::move(name)), Owner(owner), Native(NewImpl(owner)) {
  owner.ControlList.push_back(this);
}

TControl::~TControl() {
  std::vector<TControl*>& controls = Owner.ControlList;
  controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
}

void TControl::SetBounds(int left, int top, int width, int height) {
  Stored = TBounds{left, top, width, height};
  Owner.ApplyLayout();
}

void TForm::SetClientSize(int width, int height) {
  Client.Width = width;
  Client.Height = height;
  ApplyLayout();
}

void TForm::SetCentred(bool centred) { Centred = centred; }

void TForm::ApplyLayout() {
  double scale = ScreenScale();
  for (TControl* control : ControlList) {
    const TBounds need = NeededSize(*control);
    // A control not placed yet (no width or no height) asks for nothing.
    const TBounds& stored = control->Bounds();
    if (stored.Width > 0) scale = std::max(scale, double(need.Width) / stored.Width);
    if (stored.Height > 0) scale = std::max(scale, double(need.Height) / stored.Height);
  }
  const auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  for (TControl* control : ControlList) {
    const TBounds& r = control->Bounds();
    PlaceControl(*control, {scaled(r.Left), scaled(r.Top), scaled(r.Width), scaled(r.Height)});
  }
  SetClientPixels(scaled(Client.Width), scaled(Client.Height));
}

void TForm::PlaceOnScreen() {
  ApplyLayout();
  if (!Centred) return;
  const TBounds work = WorkArea(), frame = Frame();
  MoveFrame(work.Left + (work.Width - frame.Width) / 2,
            work.Top + (work.Height - frame.Height) / 2);
}

TDropFileTarget::TDropFileTarget(TForm&, std::string name) : TComponent(std::move(name)) {}

TDropFileTarget::~TDropFileTarget() {
  if (Target) Unregister();
}

int TDropFileTarget::Deliver(std::vector<std::string> paths, TShiftState shift, TPoint point) {
  int effect = deCopy;
  DroppedFiles = std::move(paths);
  struct TEmptyAfter {
    std::vector<std::string>& Files;
    ~TEmptyAfter() { Files.clear(); }
  } emptyAfter{DroppedFiles};
  if (OnDrop) OnDrop(this, shift, point, effect);
  return effect;
}

}  // namespace skarvel
