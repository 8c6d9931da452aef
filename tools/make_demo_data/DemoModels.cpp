/*
 * Builds a cruise ship, a buoy, a helicopter and a container ship from hull strips, boxes and
 * cylinders measured in metres, and writes each to its own model file. The four writers follow one
 * course: choose format, unit size and v flip, add materials, fill MeshBuilders that carry the
 * returned material indices, hang them on nodes, write. Both ships get their hull from AddHull,
 * fed with positions from Stations and an outline from BowShape. No state passes from one model to
 * the next.
 */
#include "DemoModels.h"

#include "ModelBuilder.h"
#include "Pi.h"

#include <cmath>
#include <functional>

namespace {


// A ship's hull from stern to bow along `forward`, its half beam given by
// width(s) at each station s, the sides slightly narrower at the keel. The
// sides' texture runs once from stern to bow (u) and from keel to deck (v).
void AddHull(MeshBuilder& mesh, Vec3 forward, Vec3 starboard, const std::vector<double>& stations,
             const std::function<double(double)>& width, double keel, double deck, const UvRect& deckUv)
{
    // Needs at least two different stations in rising order, since length is a divisor below. The
    // directions must be perpendicular unit vectors, or the hull comes out scaled or skewed.
    const double stern = stations.front(), length = stations.back() - stations.front();
    auto point = [&](double s, double side, double y) {
        // The exact comparison works because the calls below pass keel itself, not a computed
        // height. With a half beam of 20 m the bottom edge lies 16 m from the centre line and the
        // deck edge 20 m.
        const double narrowing = y == keel ? 0.8 : 1.0;
        return forward * s + starboard * (side * width(s) * narrowing) + Vec3{0, y, 0};
    };
    // Neighbouring stations bound one strip of two sides, deck and bottom, so n stations give n -
    // 1 strips. Where width(s1) is 0 at the bow, the far corners of deck and bottom meet, and
    // AddTriangle drops the half of the quad that has no area.
    for (std::size_t k = 0; k + 1 < stations.size(); ++k) {
        const double s0 = stations[k], s1 = stations[k + 1];
        const UvRect side{static_cast<float>((s0 - stern) / length), 0.0f, static_cast<float>((s1 - stern) / length), 1.0f};
        for (double hand : {-1.0, 1.0})
            mesh.AddQuadFacing(starboard * hand, point(s0, hand, keel), point(s1, hand, keel), point(s1, hand, deck),
                point(s0, hand, deck), side);
        mesh.AddQuadFacing({0, 1, 0}, point(s0, -1, deck), point(s0, 1, deck), point(s1, 1, deck), point(s1, -1, deck), deckUv);
        mesh.AddQuadFacing({0, -1, 0}, point(s0, -1, keel), point(s0, 1, keel), point(s1, 1, keel), point(s1, -1, keel), deckUv);
    }
    // Only the stern needs a closing wall, as BowShape brings the width to 0 at the other end. The
    // wall shows a narrow slice, a fiftieth, of the hull picture at its full height.
    mesh.AddQuadFacing(forward * -1.0, point(stern, -1, keel), point(stern, 1, keel), point(stern, 1, deck),
        point(stern, -1, deck), {0.0f, 0.0f, 0.02f, 1.0f});
}

// Straight sides need few stations and the curved bow more, so the spacing changes at parallelEnd.
// For (-140, 130, 200, 6) this gives 14 stations from -140 to 120, then 130, 141.7 and so on to
// 200, 21 in all. bowStations must be above 0.
std::vector<double> Stations(double stern, double parallelEnd, double bow, int bowStations)
{
    std::vector<double> stations;
    // The strict comparison leaves parallelEnd to the next loop, which adds it at i = 0. Adding it
    // twice would make a strip without length.
    for (double s = stern; s < parallelEnd; s += 20.0)
        stations.push_back(s);
    for (int i = 0; i <= bowStations; ++i)
        stations.push_back(parallelEnd + (bow - parallelEnd) * i / bowStations);
    return stations;
}

// Half beam of a hull with a rounded bow beyond parallelEnd.
std::function<double(double)> BowShape(double halfBeam, double parallelEnd, double bow)
{
    // Captured by value, because the returned function is called after these parameters are gone.
    return [=](double s) {
        if (s <= parallelEnd)
            return halfBeam;
        // The bow follows a quarter ellipse as t goes from 0 to 1. With a half beam of 20,
        // parallelEnd 130 and bow 200, station 165 has t = 0.5 and a half beam of 20 * sqrt(0.75)
        // = 17.3 m. The max below keeps rounding at the tip from giving the root a negative
        // number.
        const double t = (s - parallelEnd) / (bow - parallelEnd);
        return halfBeam * std::sqrt(std::max(0.0, 1.0 - t * t));
    };
}

bool WriteCruiseShip(const std::string& path)
{
    // One file unit is a foot, so the bow at 200 m is stored as about 656.
    ModelFile file(ModelFile::Format::ThreeDs, 0.3048, true);
    const unsigned hull = file.AddMaterial({"Hull", aiColor3D(1, 1, 1), "cruise_hull.tga"});
    const unsigned decks = file.AddMaterial({"Decks", aiColor3D(1, 1, 1), "cruise_decks.tga"});
    const unsigned funnel = file.AddMaterial({"Funnel", aiColor3D(1, 1, 1), "cruise_funnel.tga"});

    // 340 m from stern (-140) to bow (+200), 40 m beam, 10 m draft: the
    // figures the ship's wake is made for.
    MeshBuilder hullMesh(hull);
    AddHull(hullMesh, {0, 0, 1}, {1, 0, 0}, Stations(-140, 130, 200, 6), BowShape(20, 130, 200), -10, 14,
        {0.0f, 0.0f, 1.0f, 0.2f});

    const UvRect deckTop{0.0f, 0.0f, 1.0f, 0.2f};
    MeshBuilder deckMesh(decks);
    struct Deck {
        double stern, bow, halfBeam, bottom, top;
    };
    // Each tier begins at the height where the one below ends, the first on the hull's deck at 14
    // m. That first tier reaches z = 150, where the hull still measures about 19.2 m from its
    // centre line, enough to carry the tier's 18.5 m.
    const Deck levels[] = {{-125, 150, 18.5, 14, 20}, {-115, 140, 17.5, 20, 26}, {-105, 125, 16.5, 26, 32},
        {-85, 100, 14.5, 32, 38}, {-60, 70, 11.0, 38, 43}};
    for (const Deck& d : levels) {
        // One repeat of the wall picture covers 12 m of a tier's length: 275 m gives u up to about
        // 22.9, which counts on the texture repeating. Walls take v from 0.25 upwards and tops the
        // lowest fifth, so one picture serves both.
        const double length = d.bow - d.stern;
        deckMesh.AddBox({0, (d.bottom + d.top) / 2, (d.stern + d.bow) / 2}, {d.halfBeam, (d.top - d.bottom) / 2, length / 2},
            {0.0f, 0.25f, static_cast<float>(length / 12.0), 1.0f}, deckTop);
    }
    // The bridge with its wings, forward of the upper decks.
    deckMesh.AddBox({0, 41, 104}, {20.5, 3, 5}, {0.0f, 0.25f, 4.0f, 1.0f}, deckTop);

    // The box spans y = 42 to 58, so its foot sits 1 m inside the top tier, which ends at 43, and
    // no gap shows.
    MeshBuilder funnelMesh(funnel);
    funnelMesh.AddBox({0, 50, -50}, {5.5, 8, 10});

    file.AddNode("Hull", -1, {hullMesh});
    file.AddNode("Decks", -1, {deckMesh});
    file.AddNode("Funnel", -1, {funnelMesh});
    return file.Write(path);
}

bool WriteBuoy(const std::string& path)
{
    ModelFile file(ModelFile::Format::ThreeDs, 0.3048, false);
    const unsigned red = file.AddMaterial({"BuoyRed", aiColor3D(0.95f, 0.12f, 0.08f), ""});
    const unsigned white = file.AddMaterial({"BuoyWhite", aiColor3D(0.95f, 0.95f, 0.95f), ""});
    const unsigned lantern = file.AddMaterial({"Lantern", aiColor3D(1.0f, 0.9f, 0.3f), ""});

    // The float reaches 1.5 m below and 1 m above the water (at y = 2).
    MeshBuilder redMesh(red);
    redMesh.AddCylinder({0, 0.5, 0}, 2.5, 1.3, 1.3, 20);
    // A top radius of exactly 0 makes AddCylinder close the shape in a point.
    redMesh.AddCylinder({0, 6.8, 0}, 0.8, 0.45, 0.0, 12); // top mark
    MeshBuilder whiteMesh(white);
    // The disc lies on the float's top at y = 3. The four legs run from 3.0 to 6.2, through the
    // platform at 6.0 that carries the lantern.
    whiteMesh.AddCylinder({0, 3.0, 0}, 0.2, 1.5, 1.5, 20);
    for (double x : {-0.6, 0.6})
        for (double z : {-0.6, 0.6})
            whiteMesh.AddBox({x, 4.6, z}, {0.07, 1.6, 0.07});
    whiteMesh.AddCylinder({0, 6.0, 0}, 0.15, 0.8, 0.8, 16);
    MeshBuilder lanternMesh(lantern);
    lanternMesh.AddCylinder({0, 6.15, 0}, 0.6, 0.22, 0.22, 10);

    file.AddNode("Float", -1, {redMesh});
    file.AddNode("Tower", -1, {whiteMesh});
    file.AddNode("Light", -1, {lanternMesh});
    return file.Write(path);
}

bool WriteHelicopter(const std::string& path)
{
    ModelFile file(ModelFile::Format::ThreeDs, 0.0508, true);
    const unsigned body = file.AddMaterial({"Body", aiColor3D(1, 1, 1), "mi24_body.tga"});
    const unsigned rotor = file.AddMaterial({"Rotor", aiColor3D(1, 1, 1), "ROTOR.JPG"});

    MeshBuilder bodyMesh(body);
    // The cabin spans x = -6 to 6. The cockpit starts just inside its front at 5.9, and the tail
    // boom, centred at -11.5 with a half length of 5.5, joins its rear at -6.
    bodyMesh.AddBox({0, 0, 0}, {6, 1.5, 1.2}, {0.0f, 0.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 2.0f, 1.0f});   // cabin
    bodyMesh.AddBox({7.5, -0.3, 0}, {1.6, 1.1, 0.9}, {0.0f, 0.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.5f, 0.5f}); // cockpit
    bodyMesh.AddBox({-11.5, 0.6, 0}, {5.5, 0.45, 0.45}, {0.0f, 0.0f, 2.0f, 0.3f});                   // tail boom
    bodyMesh.AddBox({-16.3, 2.2, 0}, {0.9, 1.6, 0.12}, {0.0f, 0.0f, 0.5f, 0.5f});                    // fin
    bodyMesh.AddBox({0.5, -0.3, 0}, {1.2, 0.12, 3.6}, {0.0f, 0.0f, 0.5f, 0.5f});                     // stub wings
    bodyMesh.AddBox({0.5, 1.9, 0}, {3.5, 0.5, 0.9}, {0.0f, 0.0f, 1.0f, 0.5f});                       // engines
    bodyMesh.AddCylinder({0, 2.35, 0}, 0.6, 0.25, 0.25, 10);                                         // mast

    // Five blades around the model's vertical axis, which the demo turns
    // the "Propeller" nodes about.
    MeshBuilder mainBlades(rotor);
    // Hub and blades are centred on x = z = 0, the axis itself. Placed elsewhere, the rotor would
    // swing around that axis instead of spinning on the spot.
    mainBlades.AddCylinder({0, 2.9, 0}, 0.35, 0.45, 0.3, 10);
    for (int i = 0; i < 5; ++i) {
        const double angle = 2.0 * kPi * i / 5;
        const Vec3 along{std::cos(angle), 0, std::sin(angle)};
        // AddBox needs its third axis to be right x up, which is (-sin, 0, cos) here. A centre 4.6
        // m out and a half length of 4.2 m make each blade reach from 0.4 to 8.8 m.
        mainBlades.AddBox(along * 4.6 + Vec3{0, 3.1, 0}, {4.2, 0.05, 0.28}, {}, {}, along, {0, 1, 0},
            {-std::sin(angle), 0, std::cos(angle)});
    }
    // The tail rotor on the left of the fin, across the lateral axis.
    MeshBuilder tailBlades(rotor);
    const Vec3 tailHub{-16.6, 2.6, 0.35};
    for (int i = 0; i < 3; ++i) {
        const double angle = 2.0 * kPi * i / 3 + 0.4;
        const Vec3 along{std::cos(angle), std::sin(angle), 0};
        // These blades lie in the x-y plane, so up is along turned by 90 degrees and the thin side
        // faces z. Each reaches from the hub to 2 m out.
        tailBlades.AddBox(tailHub + along * 1.0, {1.0, 0.15, 0.04}, {}, {}, along, {-std::sin(angle), std::cos(angle), 0},
            {0, 0, 1});
    }

    file.AddNode("Fuselage", -1, {bodyMesh});
    // A node without meshes that serves as a parent. It has to be added before its child, which
    // refers to it by the returned index.
    const int mainRotor = file.AddNode("MAINROTOR", -1);
    file.AddNode("Propeller1", mainRotor, {mainBlades});
    const int tailRotor = file.AddNode("TAILROTOR", -1);
    file.AddNode("TailBlades", tailRotor, {tailBlades});
    return file.Write(path);
}

bool WriteContainerShip(const std::string& path)
{
    ModelFile file(ModelFile::Format::Obj, 0.0254, false);
    const unsigned hull = file.AddMaterial({"CargoHull", aiColor3D(1, 1, 1), "cargo_hull.tga"});
    const unsigned house = file.AddMaterial({"CargoHouse", aiColor3D(1, 1, 1), "cargo_house.tga"});
    const unsigned boxes = file.AddMaterial({"Containers", aiColor3D(1, 1, 1), "containers.tga"});

    // 200 m long, 32 m beam, 11 m draft.
    MeshBuilder hullMesh(hull);
    // This hull lies along x with its beam along z, the other way round from the cruise ship, so
    // the boxes below have their length in x.
    AddHull(hullMesh, {1, 0, 0}, {0, 0, 1}, Stations(-100, 70, 100, 5), BowShape(16, 70, 100), -11, 8,
        {0.0f, 0.9f, 1.0f, 1.0f});

    MeshBuilder houseMesh(house);
    houseMesh.AddBox({-86, 19, 0}, {7, 11, 13}, {0.0f, 0.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 0.1f, 0.1f});
    houseMesh.AddBox({-94, 32, 0}, {2.5, 3, 2.5}, {0.0f, 0.0f, 0.3f, 0.3f}, {0.0f, 0.0f, 0.1f, 0.1f});

    MeshBuilder boxMesh(boxes);
    // Stacks are 12 m long at 12.5 m intervals, leaving 0.5 m between them, and stand on the deck
    // at y = 8. The remainder picks one third of the picture in turn: bay 4 has 4 % 3 = 1 and
    // shows u from 1/3 to 2/3.
    for (int bay = 0; bay < 12; ++bay)
        boxMesh.AddBox({-70.0 + bay * 12.5, 13.2, 0}, {6.0, 5.2, 14.6}, {static_cast<float>(bay % 3) / 3.0f, 0.0f,
            static_cast<float>(bay % 3 + 1) / 3.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.25f});

    file.AddNode("Hull", -1, {hullMesh});
    file.AddNode("House", -1, {houseMesh});
    file.AddNode("Containers", -1, {boxMesh});
    return file.Write(path);
}

} // namespace

bool WriteDemoModels(const std::string& folder)
{
    // The chain stops at the first writer that fails; files written before it stay in the folder.
    return WriteCruiseShip(folder + "Cruise_Ship_2.3DS") && WriteBuoy(folder + "BuoyG.3DS") &&
           WriteHelicopter(folder + "mi24.3ds") && WriteContainerShip(folder + "Cargo_ship.obj");
}
