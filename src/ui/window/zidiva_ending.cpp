#include "zidiva.h"

#include <QApplication>
#include <QDialog>

void ZidIva::closeWithoutAsking()
{
    closingUnasked = true;
    // A dialog's own event loop would otherwise go on; a dismissed prompt cancels its operation.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialog->reject();
    }
    close();
}
