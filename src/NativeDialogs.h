#pragma once

// Answers Cancel, as its close box would, to each dialog that GTK runs in
// a loop of its own (a message box, the print dialog): no EndModal reaches
// those. Each returns to its caller once control is back in its loop.
// Returns how many were answered.
int CancelNativeDialogs();
