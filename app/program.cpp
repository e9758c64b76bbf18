// Program start: the toolkit, the main window and the message loop.
#include "app/main.h"

int main(int argc, char** argv) {
  skarvel::TWindowing windowing(argc, argv);
  skarvel::SetProgramTitle("Skarvel");
  skarvel::TFormMain form;  // FormMain from here on; FormDestroy runs as it ends
  form.Window.Run();
  return 0;
}
