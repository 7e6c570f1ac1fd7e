// A JACK port's buffer is the server's shared memory, which another client's
// process thread wrote in the same cycle; the server runs the clients one
// after the other and wakes each by means the thread checker does not see. A
// process callback's reads of such a buffer, and nothing else, go between
// these two marks, which leave them out of the checking.
#pragma once

#ifdef __SANITIZE_THREAD__
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#define MC_SERVER_BUFFER_READS_BEGIN() AnnotateIgnoreReadsBegin(__FILE__, __LINE__)
#define MC_SERVER_BUFFER_READS_END() AnnotateIgnoreReadsEnd(__FILE__, __LINE__)
#else
#define MC_SERVER_BUFFER_READS_BEGIN() ((void)0)
#define MC_SERVER_BUFFER_READS_END() ((void)0)
#endif
