// Found before Qt's own header by the core's sources only: every widget header includes it.
#error "velmora core: no widget headers in the core (it links QtCore and GPGME only)"
