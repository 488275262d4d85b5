#pragma once
// COM: the owner of a thread's apartment, the owner of an interface pointer,
// and handlers written as C++ callables.

#include <objbase.h>
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <utility>

namespace slm::win32 {

// The owner of a COM interface pointer: it releases its reference when it
// goes. Copying adds a reference; `operator=` from a raw pointer and the
// constructor from one add a reference too (the pointer stays its giver's).
using Microsoft::WRL::ComPtr;

// Takes over the one reference that a new object comes with. mingw-w64's
// ComPtr::Attach adds a reference of its own, unlike the Windows SDK's, and
// would keep the object alive for ever.
template <class Interface>
ComPtr<Interface> adopt(Interface* object) {
  ComPtr<Interface> owner;
  *owner.GetAddressOf() = object;
  return owner;
}

// For a call that hands out a new interface pointer through `void**`
// (CoCreateInstance, SHCreateItemFromParsingName): what `owner` held before is
// released.
template <class Interface>
void** put_void(ComPtr<Interface>& owner) {
  return reinterpret_cast<void**>(owner.ReleaseAndGetAddressOf());
}

// The calling thread's COM apartment, from CoInitializeEx with `flags` until
// its owner goes; only an apartment that began is ended.
class ComApartment {
 public:
  explicit ComApartment(DWORD flags) : result_(CoInitializeEx(nullptr, flags)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  explicit operator bool() const { return SUCCEEDED(result_); }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

namespace detail {

// What every handler of one interface shares.
template <class Interface>
class CallbackBase : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(Interface)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

 protected:
  std::atomic<ULONG> references_{1};
};

// The callable, held as it is: each adds only its Invoke and Release, no
// std::function.
template <class Interface, class Function, class... Args>
class CallbackHolder final : public CallbackBase<Interface> {
 public:
  explicit CallbackHolder(Function function) : function_(std::move(function)) {}
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --this->references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  Function function_;
};

}  // namespace detail

template <class Interface, class Method = decltype(&Interface::Invoke)>
struct Callback;

// A single-method COM handler interface (WebView2 reports completions and
// events through them) implemented with a C++ callable.
template <class Interface, class... Args>
struct Callback<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> {
  // The new handler's only reference belongs to the returned pointer.
  template <class Function>
  static ComPtr<Interface> make(Function function) {
    return adopt<Interface>(
        new detail::CallbackHolder<Interface, Function, Args...>(std::move(function)));
  }
};

}  // namespace slm::win32
