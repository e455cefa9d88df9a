// The host XML library's guard, as little of it as every host promises (see KOLVString.h):
// construction initialises the XML platform, destruction terminates it.
#ifndef KOLV_XERCES_INIT_H
#define KOLV_XERCES_INIT_H

class KOLVXercesInit {
 public:
  KOLVXercesInit();
  ~KOLVXercesInit();
  KOLVXercesInit(const KOLVXercesInit&) = delete;
  KOLVXercesInit& operator=(const KOLVXercesInit&) = delete;
};

#endif
