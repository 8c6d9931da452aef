#pragma once
// A library-wide set-up shared by the objects that use it: made for the
// first user, undone when the last one lets it go, and undone at once by
// TearDownNow (when the module goes away with users left).
namespace Marova::OpenCL {

class SharedSetup {
public:
    struct Calls {
        bool (*setUp)();
        void (*tearDown)();
    };

    explicit SharedSetup(const Calls& calls) : calls_(calls) {}

    // True when set up, now or before, for one more user; a failed set-up
    // adds none.
    bool Acquire();
    // One user fewer; the last one tears the set-up down.
    void Release();
    // Tears down what is still set up, whatever its users.
    void TearDownNow();

    int Users() const { return users_; }

private:
    Calls calls_;
    int users_ = 0;
};

} // namespace Marova::OpenCL
