// The drop target on Windows: our IDropTarget, registered on the form's window, hands dropped
// files to TDropFileTarget.
#include "platform/win32/forms_impl.h"

#include <shellapi.h>
#include <shlobj.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace skarvel {

namespace {

TShiftState ShiftOf(DWORD keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_ALT) shift |= ssAlt;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  return shift;
}

FORMATETC HDropFormat() {
  return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Our IDropTarget: takes drags that carry files, as copies only, and hands the paths to the
// component when they are dropped.
class TDropTarget final : public IDropTarget {
 public:
  TDropTarget(TDropFileTarget& component, HWND hwnd) : Component(component), Hwnd(hwnd) {
    // The shell's helper draws the drag image over our window; without it there is just no image.
    if (FAILED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IDropTargetHelper, reinterpret_cast<void**>(&Helper))))
      Helper = nullptr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --References;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                      DWORD* effect) override {
    FORMATETC format = HDropFormat();
    CarriesFiles = data && data->QueryGetData(&format) == S_OK;
    *effect = Answer(*effect);
    if (Helper) {
      POINT p{at.x, at.y};
      Helper->DragEnter(Hwnd, data, &p, *effect);
    }
    (void)keys;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL at, DWORD* effect) override {
    *effect = Answer(*effect);
    if (Helper) {
      POINT p{at.x, at.y};
      Helper->DragOver(&p, *effect);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    if (Helper) Helper->DragLeave();
    CarriesFiles = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    // The paths are read now, from the drop itself, and not already at DragEnter.
    std::vector<std::string> paths = DroppedPaths(data);
    *effect = paths.empty() ? DROPEFFECT_NONE : Answer(*effect);
    POINT p{at.x, at.y};
    // The image goes before the batch runs, which may show dialogs.
    if (Helper) Helper->Drop(data, &p, *effect);
    CarriesFiles = false;
    if (*effect == DROPEFFECT_NONE) return S_OK;
    ::ScreenToClient(Hwnd, &p);
    Guarded([&] { Component.Deliver(std::move(paths), ShiftOf(keys), TPoint{p.x, p.y}); });
    return S_OK;
  }

 private:
  ~TDropTarget() {
    if (Helper) Helper->Release();
  }

  DWORD Answer(DWORD allowed) const {
    return CarriesFiles && (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }

  static std::vector<std::string> DroppedPaths(IDataObject* data) {
    std::vector<std::string> paths;
    FORMATETC format = HDropFormat();
    STGMEDIUM medium{};
    if (!data || FAILED(data->GetData(&format, &medium))) return paths;
    if (HDROP drop = static_cast<HDROP>(::GlobalLock(medium.hGlobal))) {
      // DragQueryFileA gives the system code page's text also for the shell's UTF-16 lists.
      const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::string path(::DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
        path.resize(::DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
      }
      ::GlobalUnlock(medium.hGlobal);
    }
    ::ReleaseStgMedium(&medium);
    return paths;
  }

  TDropFileTarget& Component;
  HWND Hwnd;
  IDropTargetHelper* Helper = nullptr;
  ULONG References = 1;
  bool CarriesFiles = false;
};

}  // namespace

void TDropFileTarget::Register(TForm& target) {
  if (Target) Unregister();
  HWND hwnd = target.Impl().Hwnd;
  auto* dropTarget = new TDropTarget(*this, hwnd);
  const HRESULT result = ::RegisterDragDrop(hwnd, dropTarget);
  if (FAILED(result)) {
    dropTarget->Release();
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    throw std::runtime_error(std::string("cannot accept dropped files (error ") + code + ")");
  }
  target.Impl().DropTarget = dropTarget;
  Target = &target;
}

void TDropFileTarget::Unregister() {
  if (!Target) return;
  TForm::TImpl& form = Target->Impl();
  ::RevokeDragDrop(form.Hwnd);
  if (form.DropTarget) form.DropTarget->Release();
  form.DropTarget = nullptr;
  Target = nullptr;
}

}  // namespace skarvel
