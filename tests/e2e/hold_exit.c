/* slm-hold-exit.so, preloaded into the program under test. When
 * SLM_HOLD_EXIT_UNTIL names a file, the end of the process waits, after main
 * has returned and the program's static objects are gone, until that file
 * exists (at most 30 s) and half a second more: a thread still running then
 * meets the program in its ending state, as it would by chance on a slower
 * day. Registered before the program's own exit handlers, it runs after them. */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char* hold_until;

static void hold(void) {
  const struct timespec step = {0, 50 * 1000 * 1000};
  for (int i = 0; i < 600 && access(hold_until, F_OK) != 0; ++i) nanosleep(&step, NULL);
  const struct timespec grace = {0, 500 * 1000 * 1000};
  nanosleep(&grace, NULL);
}

__attribute__((constructor)) static void register_hold(void) {
  const char* name = getenv("SLM_HOLD_EXIT_UNTIL");
  if (name == NULL) return;
  hold_until = strdup(name);
  atexit(hold);
  /* The processes the program starts run unheld. */
  unsetenv("SLM_HOLD_EXIT_UNTIL");
  unsetenv("LD_PRELOAD");
}
