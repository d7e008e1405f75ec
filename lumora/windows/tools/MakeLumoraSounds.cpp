// Makes the mail client's sounds that ship in data/lumora/: the sounds a person's mail can announce itself
// with (Sounds/*.wav; "Boing" is every new person's) and the blip of a misspelt word (SpellingMistake.wav).
// Each is synthesised here, short and quiet, as a mono 16-bit 22050 Hz wave. Run it after changing a sound
// and commit what it writes:
//   cmake --build build --target lumora_make_sounds
//   build/lumora/windows/lumora_make_sounds data/lumora
//
// The output is the same on every run: the noise comes from a fixed sequence, not a random source.
#include "platform/WaveFile.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// The loudest sample of every sound: well below full scale, so none of them startles.
constexpr double kPeak = 12000;

using Signal = std::function<double(double t)>;

// `seconds` of `signal`, faded in and out over a few milliseconds so that no sound starts or ends with a
// click, then scaled to the common peak.
QList<double> render(double seconds, const Signal& signal) {
    const int count = int(seconds * kRate);
    const int fade = kRate / 200;
    QList<double> out(count);
    double peak = 0;
    for (int i = 0; i < count; ++i) {
        double v = signal(double(i) / kRate);
        v *= std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
        out[i] = v;
        peak = std::max(peak, std::abs(v));
    }
    if (peak > 0)
        for (double& v : out)
            v *= kPeak / peak;
    return out;
}

// A mono 16-bit PCM wave file of `samples`.
QByteArray wave(const QList<double>& samples) {
    QList<qint16> pcm;
    pcm.reserve(samples.size());
    for (double s : samples)
        pcm.append(qint16(std::lround(std::clamp(s, -32767.0, 32767.0))));
    return platform::monoPcm16Wave(pcm, kRate);
}

// Partials of a struck thing: each a frequency, a loudness and how fast it dies away.
struct Partial {
    double hz;
    double level;
    double decay;
};

double struck(const QList<Partial>& partials, double t) {
    double v = 0;
    for (const Partial& p : partials)
        v += p.level * std::exp(-p.decay * t) * std::sin(2 * kPi * p.hz * t);
    return v;
}

// A tone whose frequency moves from `from` to `to` over `seconds`, exponentially; the phase is the integral
// of the frequency, so the glide is smooth.
double glide(double from, double to, double seconds, double t) {
    const double k = std::log(to / from) / seconds;
    return std::sin(2 * kPi * from * (std::exp(k * t) - 1) / k);
}

// A fixed, repeatable noise in -1..1.
double noiseAt(int i) {
    quint32 x = quint32(i) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return double(x & 0xffff) / 32768.0 - 1.0;
}

struct Sound {
    const char* file;
    double seconds;
    Signal signal;
};

QList<Sound> sounds() {
    return {
        // A spring let go: a low tone whose pitch wobbles ever less as it settles. The phase is the integral
        // of 150 Hz x (1 + 0.35 e^(-6t) sin(2 pi 14 t)).
        {"Sounds/Boing.wav", 0.45,
         [](double t) {
             const double a = 6, w = 2 * kPi * 14;
             const double wobble =
                 (w - std::exp(-a * t) * (a * std::sin(w * t) + w * std::cos(w * t))) / (a * a + w * w);
             const double phase = 2 * kPi * 150 * (t + 0.35 * wobble);
             return std::exp(-5 * t) * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
         }},
        // A small bell: inharmonic partials that ring on.
        {"Sounds/Bell.wav", 0.5,
         [](double t) {
             return struck({{880, 1.0, 5}, {880 * 2.0, 0.5, 7}, {880 * 2.76, 0.35, 9}, {880 * 5.4, 0.15, 14}}, t);
         }},
        // A short electronic beep.
        {"Sounds/Blip.wav", 0.09,
         [](double t) {
             return std::exp(-20 * t) * (std::sin(2 * kPi * 1200 * t) + 0.2 * std::sin(2 * kPi * 3600 * t));
         }},
        // Two chime bars, one after the other, a fifth apart.
        {"Sounds/Chime.wav", 0.5,
         [](double t) {
             double v = struck({{1046.5, 1.0, 6}, {2093, 0.3, 9}}, t);
             if (t >= 0.12)
                 v += struck({{1568, 0.9, 6}, {3136, 0.25, 9}}, t - 0.12);
             return v;
         }},
        // A bird's two quick rising notes.
        {"Sounds/Chirp.wav", 0.22,
         [](double t) {
             const double note = t < 0.1 ? t : t - 0.12;
             if (note < 0 || note >= 0.1)
                 return 0.0;
             return std::sin(kPi * note / 0.1) * glide(2000, 3400, 0.1, note);
         }},
        // One clear struck note.
        {"Sounds/Ding.wav", 0.4,
         [](double t) {
             return struck({{1318.5, 1.0, 8}, {1318.5 * 2.4, 0.2, 14}}, t);
         }},
        // A drop of water: a quick upward glide.
        {"Sounds/Drop.wav", 0.16, [](double t) { return std::exp(-18 * t) * glide(500, 1500, 0.16, t); }},
        // Two knocks on a wooden door: a dull thump with a little noise in its attack.
        {"Sounds/Knock.wav", 0.32,
         [](double t) {
             double v = 0;
             for (double at : {0.0, 0.16}) {
                 const double k = t - at;
                 if (k < 0 || k > 0.12)
                     continue;
                 v += std::exp(-45 * k) * (std::sin(2 * kPi * 180 * k) + 0.5 * std::sin(2 * kPi * 410 * k) +
                                           0.4 * std::exp(-200 * k) * noiseAt(int(t * kRate)));
             }
             return v;
         }},
        // A cork: a very short downward glide.
        {"Sounds/Pop.wav", 0.07, [](double t) { return std::exp(-35 * t) * glide(900, 250, 0.07, t); }},
        // A whistle rising from 1400 to 2100 Hz with a little vibrato.
        {"Sounds/Whistle.wav", 0.42,
         [](double t) {
             const double phase = 2 * kPi * (1400 * t + 700 * t * t / (2 * 0.42)) + 0.6 * std::sin(2 * kPi * 6 * t);
             return std::sin(kPi * t / 0.42) * std::sin(phase);
         }},
        // A misspelt word: a short low blip, soft-edged.
        {"SpellingMistake.wav", 0.12,
         [](double t) {
             const double phase = 2 * kPi * 220 * t;
             return std::exp(-14 * t) * (std::sin(phase) + 0.33 * std::sin(3 * phase) + 0.2 * std::sin(5 * phase));
         }},
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data/lumora folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder + QStringLiteral("/Sounds"))) {
        std::fprintf(stderr, "cannot create %s/Sounds\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (const Sound& sound : sounds()) {
        const QString path = folder + u'/' + QLatin1String(sound.file);
        const QByteArray bytes = wave(render(sound.seconds, sound.signal));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
