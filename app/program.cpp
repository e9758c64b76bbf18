// Program start: the application object, its main window and the message loop.
#include "app/main.h"

int main(int argc, char** argv) {
  using namespace skarvel;
  Application.Initialize(argc, argv);
  Application.SetTitle("Skarvel");
  Application.CreateForm(FormMain);
  Application.Run();  // ends with FormDestroy
  return 0;
}
