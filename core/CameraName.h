#pragma once
// How a camera is named wherever one is shown or put into a file name: its model, with the
// maker's first word in front only where the model lacks it. Makers write themselves into
// Make in full ("NIKON CORPORATION") and most of them into Model again ("NIKON D90"), so
// joining both doubles the name.

#include <string>
#include <string_view>

namespace Quillet {

// "Canon EOS R6" from "Canon" and "Canon EOS R6", "NIKON D90" from "NIKON CORPORATION" and
// "NIKON D90", "Apple iPhone 13 Pro Max" from "Apple" and "iPhone 13 Pro Max". Without a
// model the make as it stands; empty without both.
std::string CameraName(std::string_view make, std::string_view model);

} // namespace Quillet
