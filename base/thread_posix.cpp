// POSIX side of threads and locks, for native builds: an unnamed semaphore under Mutex
// (with the maximum count of 1 checked by hand), pthreads under Thread.
#include "base/diag.h"
#include "base/thread.h"
#include <cerrno>
#include <pthread.h>
#include <semaphore.h>

// Mutex keeps a heap-allocated semaphore that counts 1 when free and 0 when held. It has no owner,
// so a second lock by the same thread blocks, and another thread may unlock it. Thread starts its
// body in the constructor and joins it in the destructor. In between, the new thread stores its id
// and posts, and a successful constructor returns only after that post. If setup fails, handle
// stays null and the destructor does nothing.
Mutex::Mutex() : handle(nullptr) {
  sem_t* s = new sem_t;
  if (sem_init(s, 0, 1) != 0) {
    string e;
    cout << "CreateSemaphore: " << lastErrorText(e, 0) << endl;
    delete s;
    return;
  }
  handle = s;
}

Mutex::~Mutex() {
  if (!handle) return;
  sem_destroy(static_cast<sem_t*>(handle));
  delete static_cast<sem_t*>(handle);
}

void Mutex::lock() {
  int r;
  // A signal can end sem_wait early with EINTR without taking the count, so the wait is repeated.
  do r = handle ? sem_wait(static_cast<sem_t*>(handle)) : (errno = EINVAL, -1);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    string e;
    cout << "Mutex::lock WaitForSingleObject: " << lastErrorText(e, 0) << endl;
  }
}

bool Mutex::tryLock() {
  if (!handle) {
    errno = EINVAL;
  } else {
    if (sem_trywait(static_cast<sem_t*>(handle)) == 0) return true;
    if (errno == EAGAIN) return false;
  }
  string e;
  cout << "Mutex::tryLock WaitForSingleObject: " << lastErrorText(e, 0) << endl;
  return false;
}

void Mutex::unlock() {
  int value = 0;
  bool ok = handle && sem_getvalue(static_cast<sem_t*>(handle), &value) == 0;
  // The first unlock after a lock sees 0 and posts it to 1; a second one sees 1 and fails here,
  // since sem_post alone would let two threads in.
  if (ok && value >= 1) {
    errno = EOVERFLOW;  // the semaphore's maximum count is 1
    ok = false;
  }
  if (ok) ok = sem_post(static_cast<sem_t*>(handle)) == 0;
  if (!ok) {
    string e;
    cout << "Mutex::unlock ReleaseSemaphore: " << lastErrorText(e, 0) << endl;
    ZELK_ASSERT_TEXT(false, "0");
  }
}

namespace {
struct PosixThread {
  pthread_t thread;
};
struct Launch {
  ThreadStartBlock* block;
  uint32_t* id;
  sem_t ready;
};
}  // namespace

static void* threadStart(void* parameter) {
  Launch* launch = static_cast<Launch*>(parameter);
  // Copied out before the post, after which launch must not be touched.
  ThreadStartBlock* block = launch->block;
  *launch->id = currentThreadId();
  sem_post(&launch->ready);  // launch lives on the creator's stack until this post
  return reinterpret_cast<void*>((intptr_t)runThreadStart(block));
}

Thread::Thread(const Body& body) : handle(nullptr), threadId(0) {
  Launch launch;
  launch.block = new ThreadStartBlock{body, currentThreadId()};
  launch.id = &threadId;
  sem_init(&launch.ready, 0, 0);
  PosixThread* t = new PosixThread;
  int r = pthread_create(&t->thread, nullptr, &threadStart, &launch);
  if (r != 0) {
    delete t;
    delete launch.block;
    sem_destroy(&launch.ready);
    string e;
    // pthread functions return their error code instead of setting errno, so it is passed on
    // explicitly.
    lastErrorText(e, (uint32_t)r);
    syncLog << "CreateThread: " << e << endl;
    return;
  }
  while (sem_wait(&launch.ready) != 0 && errno == EINTR) {
  }
  sem_destroy(&launch.ready);
  handle = t;
}

Thread::~Thread() {
  if (!handle) return;
  PosixThread* t = static_cast<PosixThread*>(handle);
  int r = pthread_join(t->thread, nullptr);
  if (r != 0) {
    string e;
    lastErrorText(e, (uint32_t)r);
    syncLog << "Thread::~Thread WaitForSingleObject: " << e << endl;
  }
  delete t;
}
