#pragma once
// What the frame's commands and the settings dialogs ask of the scene: the
// mode, the tour's pause, and the simulated wind, time, location and cloud
// decks. The setters of time and location keep only what is in range; the
// deck setters rebuild their deck.
class SceneControls {
public:
    virtual ~SceneControls() = default;

    // Interactive mode (the user's own view) or the tour.
    virtual void SetInteractiveMode(bool on) = 0;
    virtual bool IsInteractiveMode() const = 0;
    virtual void SetPaused(bool paused) = 0;

    // Heading in degrees, speed in metres per second.
    virtual void SetWind(double heading, double speed) = 0;
    virtual void GetWind(double& heading, double& speed) const = 0;
    // Time zone in whole hours east of universal time.
    virtual void SetTime(int year, int month, int day, int hour, int minute, int seconds, int timeZone,
        bool daylightSaving) = 0;
    virtual void GetTime(int& year, int& month, int& day, int& hour, int& minute, int& seconds, int& timeZone,
        bool& daylightSaving) const = 0;
    // Degrees, north and east positive.
    virtual void SetLocation(double latitude, double longitude) = 0;
    virtual void GetLocation(double& latitude, double& longitude) const = 0;

    virtual void SetCirrusSettings(double altitude, bool enabled) = 0;
    virtual void GetCirrusSettings(double& altitude, bool& enabled) const = 0;
    // type: a Welkara::CloudType; coverage 0 to 1; precipitationType: a
    // Welkara::PrecipitationType, rate in millimetres per hour.
    virtual void SetCumulusSettings(int type, double baseAltitude, double size, double coverage, bool optionFlag,
        bool enabled, int precipitationType, double precipitationRate) = 0;
    virtual void GetCumulusSettings(int& type, double& baseAltitude, double& size, double& coverage,
        bool& optionFlag, bool& enabled, int& precipitationType, double& precipitationRate) const = 0;
    virtual void SetStratusSettings(double altitude, double thickness, double coverage, bool enabled,
        int precipitationType, double precipitationRate) = 0;
    virtual void GetStratusSettings(double& altitude, double& thickness, double& coverage, bool& enabled,
        int& precipitationType, double& precipitationRate) const = 0;
};
