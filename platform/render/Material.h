#pragma once
// Material: a shared look (a shader, a main colour, an optional texture, named float and colour
// properties). Renderers share a material until one asks for its own copy. The shaders:
//   Lit              diffuse sun light, ambient, shadows, fog; "_EmissionColor" adds glow
//   Unlit            flat colour (times texture)
//   UnlitTransparent flat colour with alpha blending
//   Clock            a disc on the mesh's uv square showing "_Arc1" degrees of it, clockwise from the top
//   Sprite           texture times colour with alpha blending
#include "platform/core/Asset.h"
#include "platform/math/Color.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Texture;

class Material : public Asset {
public:
    Material() = default;
    explicit Material(std::string_view materialName, Color mainColor = Color::White());

    enum class Shader { Lit, Unlit, UnlitTransparent, Clock, Sprite };
    static constexpr int OPAQUE_QUEUE = 2000;
    static constexpr int TRANSPARENT_QUEUE = 3000;

    Color color = Color::White(); // the main colour ("_BaseColor")
    Shader shader = Shader::Lit;
    std::shared_ptr<Texture> mainTexture; // none: the colour alone
    int renderQueue = 0;                  // 0: from the shader; 2500 and above draws blended, far to near

    int RenderQueue() const;
    bool IsTransparent() const { return RenderQueue() >= 2500; }

    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property, float fallback = 0) const;
    bool HasFloat(std::string_view property) const;
    void SetColor(std::string_view property, Color value); // "_BaseColor" and "_Color" set `color`
    Color GetColor(std::string_view property) const;       // black when absent
    bool HasColor(std::string_view property) const;

    std::shared_ptr<Material> Copy() const; // same properties, same name

    const std::map<std::string, float, std::less<>>& Floats() const { return floats; }
    const std::map<std::string, Color, std::less<>>& Colors() const { return colors; }

private:
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
};

// Per-renderer overrides that leave the shared material untouched.
class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view property, float value);
    void SetColor(std::string_view property, Color value);
    float GetFloat(std::string_view property, float fallback = 0) const;
    Color GetColor(std::string_view property) const; // black when absent
    bool HasColor(std::string_view property) const;
    bool HasFloat(std::string_view property) const;
    bool IsEmpty() const { return floats.empty() && colors.empty(); }
    void Clear();

private:
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Color, std::less<>> colors;
};

} // namespace platform
