// Compiled by the include-boundary tests only: includes the one header that
// KOLV_PROBE_HEADER names, with the include path of one target of the project.
#include KOLV_PROBE_HEADER
