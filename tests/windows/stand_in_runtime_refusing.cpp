// The stand-in runtime that makes no environment: the program must fail fast.
#include "tests/windows/stand_in_runtime.h"

namespace slm::stand_in {

HRESULT create_environment(PCWSTR, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
  return E_NOTIMPL;
}

}  // namespace slm::stand_in
