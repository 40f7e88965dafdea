#include "engine/platform.h"

#include "engine/ad_networks.h"

namespace engine {

// The list is built from *memory_ and *ownClock_, so both must exist first. Members are
// initialised in the order the class declares them, not the order written here; moving list_ above
// the other two in the header would dereference null pointers.
StoringNotificationScheduler::StoringNotificationScheduler()
    : memory_(std::make_unique<MemoryStore>()),
      ownClock_(std::make_unique<SystemWallClock>()),
      list_(std::make_unique<StoredNotifications>(*memory_, *ownClock_)) {}

StoringNotificationScheduler::~StoringNotificationScheduler() = default;

void StoringNotificationScheduler::schedule(double delaySeconds, const std::string& title,
                                            const std::string& message, Color iconColor,
                                            const std::string& iconName) {
    list_->add(delaySeconds, title, message, iconColor, iconName);
}

void StoringNotificationScheduler::scheduleInto(StoreWrites& batch, double delaySeconds,
                                                const std::string& title,
                                                const std::string& message, Color iconColor,
                                                const std::string& iconName) {
    list_->addInto(batch, delaySeconds, title, message, iconColor, iconName);
}

void StoringNotificationScheduler::cancelAll() {
    list_->clear();
}

void StoringNotificationScheduler::attach(KeyValueStore& store, const WallClock& clock) {
    // What was scheduled before the store existed is carried over with its due moment.
    auto before = list_->pending();
    // `before` has to be a copy, which plain `auto` makes: this assignment destroys the old list
    // that pending() referred to.
    list_ = std::make_unique<StoredNotifications>(store, clock);
    for (const auto& n : before) list_->addDue(n);
    // The in-memory store and its clock go only now, because the list replaced above was built on
    // them.
    memory_.reset();
    ownClock_.reset();
}

void StoringNotificationScheduler::deliverDue() {
    // takeDue() is called once, before the first show(), and the loop then runs over what it
    // returned.
    for (const StoredNotification& n : list_->takeDue()) show(n);
}

// The reference belongs to the current list. attach() replaces that list, so don't hold the result
// across it.
const std::vector<StoredNotification>& StoringNotificationScheduler::pendingNotifications() const {
    return list_->pending();
}

namespace {

class QuietVibrator final : public Vibrator {
  public:
    void vibrate(int) override {}
    void vibrate() override {}
};

class QuietNotifications final : public NotificationScheduler {
  public:
    void schedule(double, const std::string&, const std::string&, Color,
                  const std::string&) override {}
    void cancelAll() override {}
};

// Quitting only sets a flag, which whoever runs the loop has to poll through quitRequested(). The
// frame rate reads -1 until one is set.
class QuietApp final : public AppServices {
  public:
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }
    void openUrl(const std::string&) override {}
    void setTargetFrameRate(int fps) override { fps_ = fps; }
    int targetFrameRate() const override { return fps_; }
    bool internetReachable() const override { return true; }

  private:
    bool quit_ = false;
    int fps_ = -1;
};

// A device without advert networks: a load or an initialisation never completes, so nothing is
// ever ready, as with networks switched off.
class QuietBanner final : public ads::BannerView {
  public:
    void LoadAd(const ads::AdRequest&) override {}
    void Show() override {}
    void Hide() override {}
    void Destroy() override {}
};

class QuietFirstNetwork final : public ads::FirstNetworkSdk {
  public:
    void SetRequestConfiguration(const ads::RequestConfiguration&) override {}
    // The callback is dropped, not called with a failure, so code that waits for it must cope with
    // no answer at all. The two loads below do the same.
    void Initialize(std::function<void()>) override {}
    void LoadInterstitial(const std::string&, const ads::AdRequest&, InterstitialLoaded) override {}
    void LoadRewarded(const std::string&, const ads::AdRequest&, RewardedLoaded) override {}
    std::shared_ptr<ads::BannerView> CreateBannerView(const std::string&, ads::AdSize,
                                                      ads::AdPosition) override {
        // A real object even here, so a caller can use the banner without testing for null.
        return std::make_shared<QuietBanner>();
    }
};

class QuietSecondNetwork final : public ads::SecondNetworkSdk {
  public:
    void Initialize(const std::string&, bool, Ref<Component>) override {}
    void Load(const std::string&, Ref<Component>) override {}
    void Show(const std::string&, Ref<Component>) override {}
};

class QuietAdNetworks final : public ads::AdNetworks {
  public:
    ads::FirstNetworkSdk& first() override { return first_; }
    ads::SecondNetworkSdk& second() override { return second_; }
    void deliverDue(double) override {}

  private:
    QuietFirstNetwork first_;
    QuietSecondNetwork second_;
};

// Tests plain ASCII ranges, so the locale plays no part. Spaces, quotes, semicolons, backslashes,
// control characters and bytes outside ASCII are refused; since '%' passes, an address can still
// carry them percent-encoded, a space as %20.
bool isUrlChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case ':':
        case '/':
        case '?':
        case '#':
        case '@':
        case '&':
        case '=':
        case '+':
        case '%':
        case ',':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    constexpr std::string_view schemes[] = {"http://", "https://", "market://"};
    bool known = false;
    for (std::string_view scheme : schemes) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) known = true;
    }
    // Exactly 2048 characters still pass. Checking the length first also bounds the scan below.
    if (!known || url.size() > 2048) return false;
    for (char c : url) {
        if (!isUrlChar(c)) return false;
    }
    return true;
}

Platform::Platform(std::unique_ptr<Vibrator> vibrator,
                   std::unique_ptr<NotificationScheduler> notifications,
                   std::unique_ptr<AppServices> app, std::unique_ptr<WallClock> clock)
    : vibrator_(vibrator ? std::move(vibrator) : std::make_unique<QuietVibrator>()),
      notifications_(notifications ? std::move(notifications)
                                   : std::make_unique<QuietNotifications>()),
      app_(app ? std::move(app) : std::make_unique<QuietApp>()),
      clock_(clock ? std::move(clock) : std::make_unique<SystemWallClock>()),
      adNetworks_(std::make_unique<QuietAdNetworks>()) {}

// Defined here because the header only forward-declares ads::AdNetworks, and destroying the
// unique_ptr to it needs the complete type.
Platform::~Platform() = default;

// Null brings the quiet networks back, so adNetworks_ is never left empty. The previous set is
// destroyed, and a reference taken earlier from adNetworks() dies with it.
void Platform::setAdNetworks(std::unique_ptr<ads::AdNetworks> networks) {
    adNetworks_ = networks ? std::move(networks) : std::make_unique<QuietAdNetworks>();
}

ads::FirstNetworkSdk& Platform::firstAdNetwork() {
    return adNetworks_->first();
}
ads::SecondNetworkSdk& Platform::secondAdNetwork() {
    return adNetworks_->second();
}
// Null for the quiet networks as well, not just for real ones, so a caller must test the result
// even before any networks are installed.
ads::InProcessAdNetworks* Platform::inProcessAdNetworks() {
    return dynamic_cast<ads::InProcessAdNetworks*>(adNetworks_.get());
}

void Platform::deliverDue(double realNow) {
    // Takes no time argument: realNow is meant for the advert networks alone, while a storing
    // scheduler goes by the wall clock it was attached with.
    notifications_->deliverDue();
    adNetworks_->deliverDue(realNow);
}

}  // namespace engine
