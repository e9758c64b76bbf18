// Program start: the toolkit, the main window and the message loop.
#include "app/main.h"

int main(int argc, char** argv) {
  using namespace skarvel;
  TWindowing windowing(argc, argv);
  SetProgramTitle("Skarvel");
  CreateFormMain();
  FormMain->Window.Run();
  DestroyFormMain();  // FormDestroy
  return 0;
}
