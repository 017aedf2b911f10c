#pragma once

class QObject;

// Waits, keeping events going, until the operation runner under parent (the window's) has
// finished what it runs; false when it is still busy after timeoutMs. Without a runner it
// returns true at once.
[[nodiscard]] bool waitForIdle(QObject *parent, int timeoutMs = 60000);
// Waits until the runner under parent has started an operation.
[[nodiscard]] bool waitForBusy(QObject *parent, int timeoutMs = 60000);
