// The result of a host string conversion as a real host declares it: the library receives it
// and discards it unexamined, so nothing of it is declared here but its lifetime.
#ifndef KOLV_RESULT_H
#define KOLV_RESULT_H

class KOLVResult {
 public:
  KOLVResult(const KOLVResult& other);
  ~KOLVResult();
};

#endif
