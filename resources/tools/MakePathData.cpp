// Draws the logo and the four row icons and writes each as path data (juce::Path's stream
// format) into the folder given on the command line. The written files are committed; run this
// only to change the shapes:  cmake --build <build> --target lumetta_make_path_data
//                             <build>/resources/lumetta_make_path_data <repo>/resources
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Outer contours run clockwise (y down), as juce::Path's own ellipses and rectangles do; a hole
// runs the other way, so that non-zero winding leaves it empty.
void addHole (juce::Path& target, juce::Path hole)
{
    const auto centre = hole.getBounds().getCentre();
    hole.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, centre.x, centre.y));
    target.addPath (hole);
}

void addPolygon (juce::Path& target, std::initializer_list<juce::Point<float>> points)
{
    auto point = points.begin();
    target.startNewSubPath (*point);

    for (++point; point != points.end(); ++point)
        target.lineTo (*point);

    target.closeSubPath();
}

// A four-pointed sparkle whose sides curve in towards the centre.
void addSparkle (juce::Path& target, juce::Point<float> centre, float radius)
{
    const auto pinch = radius * 0.12f;
    const juce::Point<float> tips[] = { { 0.0f, -radius }, { radius, 0.0f }, { 0.0f, radius }, { -radius, 0.0f } };
    const juce::Point<float> inner[] = { { pinch, -pinch }, { pinch, pinch }, { -pinch, pinch }, { -pinch, -pinch } };

    target.startNewSubPath (centre + tips[0]);

    for (int i = 0; i < 4; ++i)
        target.cubicTo (centre + inner[i], centre + inner[i], centre + tips[(i + 1) % 4]);

    target.closeSubPath();
}

// A lens ring with a hexagonal aperture and a glint, a bold "L" and a sparkle: about 2:1.
juce::Path makeLogo()
{
    juce::Path logo;
    logo.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);

    juce::Path aperture;
    aperture.startNewSubPath (50.0f + 34.0f, 50.0f);

    for (int i = 1; i < 6; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / 6.0f;
        aperture.lineTo (50.0f + 34.0f * std::cos (angle), 50.0f + 34.0f * std::sin (angle));
    }

    aperture.closeSubPath();
    addHole (logo, aperture);

    logo.addEllipse (33.0f, 33.0f, 16.0f, 16.0f);

    addPolygon (logo, { { 116.0f, 4.0f }, { 136.0f, 4.0f }, { 136.0f, 78.0f }, { 176.0f, 78.0f },
                        { 176.0f, 96.0f }, { 116.0f, 96.0f } });

    addSparkle (logo, { 190.0f, 18.0f }, 16.0f);
    addSparkle (logo, { 168.0f, 40.0f }, 8.0f);
    return logo;
}

// An outlined folder with its tab.
juce::Path makeOpenIcon()
{
    juce::Path icon;
    addPolygon (icon, { { 1.0f, 3.0f }, { 9.0f, 3.0f }, { 11.5f, 6.0f }, { 23.0f, 6.0f },
                        { 23.0f, 21.0f }, { 1.0f, 21.0f } });

    juce::Path inside;
    inside.addRectangle (3.0f, 9.0f, 18.0f, 10.0f);
    addHole (icon, inside);
    return icon;
}

// An arrow down into a tray.
juce::Path makeSaveIcon()
{
    juce::Path icon;
    addPolygon (icon, { { 10.0f, 1.0f }, { 14.0f, 1.0f }, { 14.0f, 10.0f }, { 18.5f, 10.0f },
                        { 12.0f, 16.5f }, { 5.5f, 10.0f }, { 10.0f, 10.0f } });
    addPolygon (icon, { { 1.0f, 14.0f }, { 3.5f, 14.0f }, { 3.5f, 20.0f }, { 20.5f, 20.0f },
                        { 20.5f, 14.0f }, { 23.0f, 14.0f }, { 23.0f, 22.5f }, { 1.0f, 22.5f } });
    return icon;
}

// A speech bubble with three dots cut out of it.
juce::Path makeFeedbackIcon()
{
    juce::Path icon;
    icon.startNewSubPath (5.0f, 2.0f);
    icon.lineTo (19.0f, 2.0f);
    icon.cubicTo (21.5f, 2.0f, 23.0f, 3.5f, 23.0f, 6.0f);
    icon.lineTo (23.0f, 13.0f);
    icon.cubicTo (23.0f, 15.5f, 21.5f, 17.0f, 19.0f, 17.0f);
    icon.lineTo (11.0f, 17.0f);
    icon.lineTo (5.0f, 22.0f);
    icon.lineTo (6.5f, 17.0f);
    icon.lineTo (5.0f, 17.0f);
    icon.cubicTo (2.5f, 17.0f, 1.0f, 15.5f, 1.0f, 13.0f);
    icon.lineTo (1.0f, 6.0f);
    icon.cubicTo (1.0f, 3.5f, 2.5f, 2.0f, 5.0f, 2.0f);
    icon.closeSubPath();

    for (const auto x : { 7.0f, 12.0f, 17.0f })
    {
        juce::Path dot;
        dot.addEllipse (x - 1.6f, 9.5f - 1.6f, 3.2f, 3.2f);
        addHole (icon, dot);
    }

    return icon;
}

// An "i" in a ring.
juce::Path makeAboutIcon()
{
    juce::Path icon;
    icon.addEllipse (0.5f, 0.5f, 23.0f, 23.0f);

    juce::Path inside;
    inside.addEllipse (2.5f, 2.5f, 19.0f, 19.0f);
    addHole (icon, inside);

    icon.addEllipse (10.4f, 5.4f, 3.2f, 3.2f);
    icon.addRoundedRectangle (10.6f, 10.0f, 2.8f, 8.5f, 1.0f);
    return icon;
}

bool writePath (const juce::File& file, const juce::Path& path)
{
    juce::MemoryOutputStream data;
    path.writePathToStream (data);

    if (! file.replaceWithData (data.getData(), data.getDataSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFileName() << ": " << data.getDataSize() << " bytes, bounds "
              << path.getBounds().toString() << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    const bool written = writePath (folder.getChildFile ("Logo.pathdata"), makeLogo())
                      && writePath (folder.getChildFile ("OpenIcon.pathdata"), makeOpenIcon())
                      && writePath (folder.getChildFile ("SaveIcon.pathdata"), makeSaveIcon())
                      && writePath (folder.getChildFile ("FeedbackIcon.pathdata"), makeFeedbackIcon())
                      && writePath (folder.getChildFile ("AboutIcon.pathdata"), makeAboutIcon());
    return written ? 0 : 1;
}
