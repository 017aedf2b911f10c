#include "zidiva.h"

#include "keylist.h"

void ZidIva::showImportResult(const velmora::ImportResult &result, ImportResultDialog::Source source)
{
    // A cancelled import is still reported if part of it was done.
    if (result.cancelled() && !result.partial)
        return;
    // One at a time: the last import is what the user asked about.
    delete findChild<ImportResultDialog *>(QStringLiteral("importResult"));
    auto *dialog = new ImportResultDialog(result, source, keyList->keys(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
