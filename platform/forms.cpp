// The platform-free parts of the window toolkit: event plumbing, form ownership, controls and
// their stored places, the error box text.
#include "platform/forms.h"

#include <algorithm>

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
