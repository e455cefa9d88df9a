// The host's output stream: the library only passes it on, so it is no more than a name.
#ifndef KOLV_OUTPUT_STREAM_H
#define KOLV_OUTPUT_STREAM_H

class KOLVOutputStream;

#endif
