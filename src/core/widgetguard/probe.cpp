// Built by a test only, with the core's settings: it must not compile.
#include <QtWidgets/QMessageBox>
