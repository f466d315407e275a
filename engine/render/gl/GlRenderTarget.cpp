/*
 * Keeps a framebuffer pair behind one colour texture: drawing goes to drawFbo_, while reading goes
 * through resolveFbo_, which holds the texture. Without multisampling both names are one
 * framebuffer and there is nothing to resolve. With it, bindForDrawing marks the target dirty, and
 * the next colourTexture or readPixels blits the samples into the texture first. A new size or
 * sample count goes through build, which makes the framebuffers again around the same GlTexture
 * object. A rebuild, a resolve or a read-back leaves another framebuffer bound, so the caller
 * binds its own target again before it draws on.
 */
#include "engine/render/gl/GlRenderTarget.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace ah {

GlRenderTarget::GlRenderTarget(const RenderTargetSettings& settings) : settings_(settings) {}

GlRenderTarget::~GlRenderTarget() { release(); }

std::unique_ptr<GlRenderTarget> GlRenderTarget::create(const RenderTargetSettings& settings) {
  std::unique_ptr<GlRenderTarget> t(new GlRenderTarget(settings));
  TextureSettings ts;
  ts.filter = settings.filter;
  ts.wrap = settings.wrap;
  // Sampled as a whole picture; a mip chain would have to be rebuilt after every frame.
  ts.mipmaps = false;
  t->colour_ = GlTexture::create(std::max(settings.width, 1), std::max(settings.height, 1),
                                 TextureFormat::Rgba8, ts);
  // When build fails, the local pointer's destructor releases whatever GL names were already made.
  if (!t->build()) return nullptr;
  return t;
}

void GlRenderTarget::release() {
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  // Without multisampling the two names are equal; the comparison keeps one framebuffer from being
  // deleted twice.
  if (drawFbo_ && drawFbo_ != resolveFbo_) glDeleteFramebuffers(1, &drawFbo_);
  if (msaaColour_) glDeleteRenderbuffers(1, &msaaColour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  resolveFbo_ = drawFbo_ = msaaColour_ = depth_ = 0;
}

bool GlRenderTarget::build() {
  release();
  settings_.width = std::max(settings_.width, 1);
  settings_.height = std::max(settings_.height, 1);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Asking for 8 where the driver allows 4 gives 4; asking for 1 gives 0. settings_ keeps the
  // number asked for, so setMsaaSamples compares requests and not what the driver granted.
  samples_ = settings_.msaaSamples > 1 ? std::min(settings_.msaaSamples, static_cast<int>(maxSamples)) : 0;
  if (samples_ < 2) samples_ = 0;

  // The texture takes the new size before it is attached, so it matches the renderbuffers made
  // below.
  colour_->upload(settings_.width, settings_.height, {});
  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_->id(), 0);

  if (samples_) {
    glGenFramebuffers(1, &drawFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glGenRenderbuffers(1, &msaaColour_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, settings_.width, settings_.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColour_);
  } else {
    drawFbo_ = resolveFbo_;
  }
  if (settings_.depth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (samples_) {
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, settings_.width,
                                       settings_.height);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, settings_.width, settings_.height);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  // Without multisampling this checks the same framebuffer twice, which does no harm.
  for (GLuint fbo : {resolveFbo_, drawFbo_}) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      Log::errorf("render target {}x{} (msaa {}): framebuffer incomplete (0x{:x})", settings_.width,
                  settings_.height, samples_, status);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  glViewport(0, 0, settings_.width, settings_.height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | (settings_.depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
  // With multisampling the clear reached only the sample buffers. Marking the target dirty makes
  // the first read carry that clear into the texture.
  dirty_ = samples_ != 0;
  return true;
}

bool GlRenderTarget::resize(int width, int height) {
  if (width == settings_.width && height == settings_.height) return true;
  settings_.width = width;
  settings_.height = height;
  return build();
}

bool GlRenderTarget::setMsaaSamples(int samples) {
  if (samples == settings_.msaaSamples) return true;
  settings_.msaaSamples = samples;
  return build();
}

void GlRenderTarget::bindForDrawing() {
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  glViewport(0, 0, settings_.width, settings_.height);
  if (samples_) dirty_ = true;
}

void GlRenderTarget::resolve() {
  if (!dirty_) return;
  // Resolving samples needs source and destination rectangles of the same size. Only colour is
  // copied, so depth stays in the multisampled buffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
  glBlitFramebuffer(0, 0, settings_.width, settings_.height, 0, 0, settings_.width, settings_.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  dirty_ = false;
}

void GlRenderTarget::resolveInto(GlRenderTarget& destination) {
  // Reads the draw framebuffer directly, so this target's own texture is not brought up to date
  // and dirty_ stays as it was.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination.resolveFbo_);
  glBlitFramebuffer(0, 0, settings_.width, settings_.height, 0, 0, destination.width(), destination.height(),
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Whatever the destination's own multisampled buffer held is older than this.
  destination.dirty_ = false;
}

const GlTexture& GlRenderTarget::colourTexture() {
  resolve();
  return *colour_;
}

PixelImage GlRenderTarget::readPixels() {
  resolve();
  PixelImage image(settings_.width, settings_.height);
  // glReadPixels cannot read a multisampled framebuffer, hence the resolve above and the
  // single-sampled one here.
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, settings_.width, settings_.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // GL returns the bottom row first; the flip puts the top row first.
  image.flipRows();
  return image;
}

}  // namespace ah
