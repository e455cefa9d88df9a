// Guard of the XML platform: construction initialises Xerces-C++, destruction terminates it.
// Guards nest: the platform stays up while any guard lives, so several may live side by side.
// Initialising and terminating are serialised by a lock, so guards may be made and destroyed
// on several threads.
#ifndef KOLV_XERCES_INIT_H
#define KOLV_XERCES_INIT_H

#include "KOLVHostExport.h"

class KOLVHOST_EXPORT KOLVXercesInit {
 public:
  // Throws the XML library's XMLException when the platform cannot be initialised.
  KOLVXercesInit();
  KOLVXercesInit(const KOLVXercesInit& other);
  KOLVXercesInit& operator=(const KOLVXercesInit&) { return *this; }
  ~KOLVXercesInit();
};

#endif
