// A DLL that the build puts beside the test programs, as a planted one would lie
// beside a downloaded program.
extern "C" __declspec(dllexport) int slm_planted() {
  return 1;
}
