/*
 * Sorts heap allocations into two process-wide counters and leaves the memory itself to the
 * underlying allocator. In a plain build each replaced entry point takes its own return address,
 * passes it to Count, and forwards to a __libc_ function; with the address sanitizer a hook does
 * the counting. Both builds also replace pthread_create, which decides who owns a new thread and
 * marks a driver's thread through a thread-local flag that later allocations read. Code that runs
 * inside an allocation must not allocate through the counted functions, or it would count itself
 * or recurse.
 */
#include "CountingAllocator.h"

#include "platform/core/DriverScope.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <new>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__)
#define ISLEHOLD_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test sits in its own nested #if because a preprocessor without __has_feature could not parse
// the call, even behind a defined() check on the same line.
#define ISLEHOLD_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace {

// Both counters are constant-initialised, so they are valid for allocations made before any
// constructor in the program has run.
std::atomic<uint64_t> ours{0};
std::atomic<uint64_t> driver{0};
// Set on threads a driver started; plain data, so reading it inside malloc needs no initialisation.
thread_local bool driverThread = false;

// The coarse test, without a caller, used by pthread_create and the sanitizer hook; Count below
// refines it with the caller's address.
bool InDriver() {
    return driverThread || platform::DriverScope::Active();
}

} // namespace

namespace bench {
uint64_t AllocationCount() {
    // Relaxed order is enough: the total is exact, and no other data is published through it.
    return ours.load(std::memory_order_relaxed);
}
uint64_t DriverAllocationCount() {
    return driver.load(std::memory_order_relaxed);
}
} // namespace bench

extern "C" {
// glibc's own entry points, under names this file does not replace, so forwarding to them cannot
// come back here.
void* __libc_malloc(size_t size);
void __libc_free(void* pointer);
}

// Who starts a thread decides whose it is. Defined here, ahead of the C library (and of the sanitizer's
// own wrapper, which RTLD_NEXT then finds).
namespace {

using ThreadStart = void* (*)(void*);
using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, ThreadStart, void*);

struct DriverThreadStart {
    ThreadStart start;
    void* arg;
};

// Sets the flag before anything else on the new thread, and it stays set for the thread's life, so
// threads started from here are marked too. The record is copied to the stack first because it is
// freed before the real start routine runs.
void* RunDriverThread(void* pointer) {
    driverThread = true;
    const DriverThreadStart begin = *static_cast<DriverThreadStart*>(pointer);
    __libc_free(pointer);
    return begin.start(begin.arg);
}

// Gives the load address of the program or library containing an address, so two addresses in one
// object compare equal; null when the address is null or belongs to no loaded object.
const void* ObjectOf(const void* address) {
    Dl_info info;
    return address && dladdr(address, &info) ? info.dli_fbase : nullptr;
}

// The program itself, the C++ runtime (std::thread) and SDL (its audio thread runs our mixer).
bool StartedByOurs(const void* caller) {
    static const void* const program = ObjectOf(reinterpret_cast<const void*>(&RunDriverThread));
    static const void* const runtime = ObjectOf(dlsym(RTLD_DEFAULT, "_ZSt9terminatev"));
    static const void* const sdl = ObjectOf(dlsym(RTLD_DEFAULT, "SDL_CreateThread"));
    const void* object = ObjectOf(caller);
    // The null check matters: a library that was not found is null as well, and an unknown caller
    // would otherwise match it.
    return object && (object == program || object == runtime || object == sdl);
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, ThreadStart start,
                              void* arg) {
    // RTLD_NEXT looks past this definition; an ordinary lookup would find this function again and
    // recurse.
    static const auto next = reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    // pthread functions return their error code and do not set errno.
    if (!next) return EAGAIN;
    // Passed through unmarked only if both hold: the current thread is outside driver work, and
    // the calling code lives in one of our objects. Inside a driver scope even a std::thread is
    // marked.
    if (!InDriver() && StartedByOurs(__builtin_return_address(0)))
        return next(thread, attributes, start, arg);
    // Taken from glibc directly, so the record is counted by no one.
    auto* begin = static_cast<DriverThreadStart*>(__libc_malloc(sizeof(DriverThreadStart)));
    if (!begin) return EAGAIN;
    *begin = {start, arg};
    // On success the new thread owns the record and frees it; on failure RunDriverThread never
    // runs, so it is freed here.
    const int result = next(thread, attributes, RunDriverThread, begin);
    if (result != 0) __libc_free(begin);
    return result;
}

#if ISLEHOLD_SANITIZER_ALLOCATOR

// The sanitizer's allocator serves malloc and operator new alike and reports each allocation here.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

void OnAllocate(const volatile void*, size_t) {
    (InDriver() ? driver : ours).fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {}

// Installed during static initialisation, so allocations made before this line runs are not
// counted in a sanitizer build.
const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;

} // namespace

namespace bench {
const char* CountingMethod() {
    return hooked ? "sanitizer hooks" : "none (the sanitizer refused the hooks)";
}
bool CountsCallers() {
    return false;
}
} // namespace bench

#else

extern "C" {
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
// Bounds of this executable's code, from the linker.
extern const char __executable_start;
// Only the addresses of these two symbols mean anything; their contents are never read.
extern const char etext;
}

namespace {

// Inside a driver scope our own code still counts as ours; only the libraries' allocations are the
// driver's.
void Count(const void* caller) {
    // A driver's thread counts as the driver's whoever calls. On other threads an allocation is
    // the driver's only if a scope is active and the caller lies outside the executable's range,
    // whose end is exclusive.
    const bool fromDriver = driverThread || (platform::DriverScope::Active() &&
                                             !(static_cast<const char*>(caller) >= &__executable_start &&
                                               static_cast<const char*>(caller) < &etext));
    (fromDriver ? driver : ours).fetch_add(1, std::memory_order_relaxed);
}

// Shared body of the operator new forms. Counts once per request, however often the loop retries.
void* New(std::size_t size, std::size_t alignment, const void* caller) {
    Count(caller);
    // operator new must return a non-null pointer even for zero bytes, and a null from malloc
    // would look like exhaustion here.
    if (size == 0) size = 1;
    while (true) {
        void* p =
            alignment <= alignof(std::max_align_t) ? __libc_malloc(size) : __libc_memalign(alignment, size);
        if (p) return p;
        // The standard contract: the handler frees some memory and returns for another try, or
        // throws; with no handler installed the failure becomes bad_alloc.
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// Catches whatever New or the new-handler throws, since an exception leaving a noexcept function
// would end the program.
void* NewNoThrow(std::size_t size, std::size_t alignment, const void* caller) noexcept {
    try {
        return New(size, alignment, caller);
    } catch (...) {
        return nullptr;
    }
}

// The alignment malloc already guarantees, so New takes its malloc branch for it.
constexpr std::size_t PLAIN = alignof(std::max_align_t);

} // namespace

namespace bench {
const char* CountingMethod() {
    return "interposed";
}
bool CountsCallers() {
    return true;
}
} // namespace bench

extern "C" {

// The return address has to be read here, in the function the caller entered; read inside Count it
// would point into this file.
void* malloc(size_t size) noexcept {
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}

void free(void* pointer) noexcept {
    __libc_free(pointer);
}

void* calloc(size_t count, size_t size) noexcept {
    Count(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) noexcept {
    // A resize counts as one allocation, even if the block stays where it is.
    if (size > 0 || !pointer) Count(__builtin_return_address(0)); // realloc(p, 0) only frees
    return __libc_realloc(pointer, size);
}

void* reallocarray(void* pointer, size_t count, size_t size) noexcept {
    size_t bytes = 0;
    // On overflow nothing is counted and the old block stays valid.
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    if (bytes > 0 || !pointer) Count(__builtin_return_address(0));
    return __libc_realloc(pointer, bytes);
}

void* memalign(size_t alignment, size_t size) noexcept {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
    // x & (x - 1) is zero for powers of two: 16 & 15 is 0, while 24 & 23 is 16 and is refused.
    // Zero passes both of those tests, hence the third.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0) return EINVAL;
    Count(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *result = p;
    return 0;
}

void* valloc(size_t size) noexcept {
    Count(__builtin_return_address(0));
    return __libc_valloc(size);
}

void* pvalloc(size_t size) noexcept {
    Count(__builtin_return_address(0));
    return __libc_pvalloc(size);
}

} // extern "C"

// Goes to New and not through malloc above, so it is counted once and with the real caller.
void* operator new(std::size_t size) {
    return New(size, PLAIN, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return New(size, PLAIN, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NewNoThrow(size, PLAIN, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NewNoThrow(size, PLAIN, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t align) {
    return New(size, static_cast<std::size_t>(align), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return New(size, static_cast<std::size_t>(align), __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NewNoThrow(size, static_cast<std::size_t>(align), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NewNoThrow(size, static_cast<std::size_t>(align), __builtin_return_address(0));
}

// Every delete form ends in __libc_free, which takes blocks from both __libc_malloc and
// __libc_memalign, so the size and alignment arguments are not needed.
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    __libc_free(p);
}

#endif
